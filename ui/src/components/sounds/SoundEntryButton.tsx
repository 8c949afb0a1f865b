import { soundEntryName, type SoundEntry } from '../../audio/soundCatalog';
import { useTranslation } from '../../contexts/LanguageContext';

export interface SoundEntryButtonProps {
  entry: SoundEntry;
  active: boolean;
  playing: boolean;
  onChoose: (entry: SoundEntry) => void;
}

/** One catalog entry: its name and whether it is unavailable, playing or selected. */
export function SoundEntryButton({ entry, active, playing, onChoose }: SoundEntryButtonProps) {
  const t = useTranslation();
  let tag: string | null = null;
  if (entry.missingFromLibrary) tag = t('audio.unavailableOffline');
  else if (!entry.available) tag = t('audio.unavailable');
  else if (active) tag = playing ? t('audio.playing') : t('audio.selected');

  return (
    <button
      type="button"
      className={`dw-control flex w-full items-center justify-between gap-3 px-3 py-2 text-left ${
        active ? 'border-matcha bg-cream-deep' : ''
      } disabled:opacity-50`}
      aria-pressed={active}
      disabled={!entry.available}
      onClick={() => onChoose(entry)}
    >
      <span className="truncate">{soundEntryName(entry, t)}</span>
      {tag && (
        <span className="dw-label-meta flex shrink-0 items-center gap-1.5 text-espresso-soft">
          {active && playing && entry.available && (
            <span className="inline-block h-1.5 w-1.5 bg-matcha" aria-hidden="true" />
          )}
          {tag}
        </span>
      )}
    </button>
  );
}
