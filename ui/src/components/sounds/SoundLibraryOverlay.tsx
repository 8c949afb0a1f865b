import { useEffect, useId, useState } from 'react';
import { readLibraryTab, writeLibraryTab } from '../../audio/libraryTab';
import {
  SOUND_GROUPS,
  SOUND_GROUP_LABEL_KEYS,
  type SoundEntry,
  type SoundGroup,
} from '../../audio/soundCatalog';
import { useFocusAudio } from '../../contexts/audio/focusAudioContext';
import { useTranslation } from '../../contexts/LanguageContext';
import { DialogFrame } from '../dialog/DialogFrame';
import { NowPlayingPanel } from './NowPlayingPanel';
import { SoundEntryButton } from './SoundEntryButton';

/** The tab shown first: the playing source's group, else the remembered tab, else noise. */
export function initialLibraryTab(playingGroup: SoundGroup | null, remembered: SoundGroup | null): SoundGroup {
  return playingGroup ?? remembered ?? 'noise';
}

/** The sound library: what plays now, and the catalog by group. */
export default function SoundLibraryOverlay({ onClose }: { onClose: () => void }) {
  const t = useTranslation();
  const audio = useFocusAudio();
  const baseId = useId();
  const [tab, setTab] = useState<SoundGroup>(() =>
    initialLibraryTab(audio.isPlaying ? (audio.activeSource?.group ?? null) : null, readLibraryTab()),
  );

  // The page behind stays where it is while the library is open.
  useEffect(() => {
    const previous = document.body.style.overflow;
    document.body.style.overflow = 'hidden';
    return () => {
      document.body.style.overflow = previous;
    };
  }, []);

  const chooseTab = (group: SoundGroup) => {
    setTab(group);
    writeLibraryTab(group);
  };

  const chooseEntry = (entry: SoundEntry) => {
    // Choosing what already plays keeps it playing instead of restarting the fade.
    if (entry.id === audio.activeSourceId && audio.isPlaying) return;
    void audio.selectSource(entry.id);
  };

  const noneAvailable = !audio.catalog.some((entry) => entry.available);
  const entries = audio.catalog.filter((entry) => entry.group === tab);

  return (
    <DialogFrame title={t('audio.sounds')} onClose={onClose} closeLabel={t('audio.closeSelector')} stableSize>
      <div className="flex flex-col gap-4">
        <p className="text-sm text-espresso-soft">{t('audio.overlaySubtitle')}</p>
        <NowPlayingPanel />
        {noneAvailable && (
          <p role="note" className="text-sm text-espresso-soft">
            {t('audio.r2Unavailable')}
          </p>
        )}
        <div role="tablist" className="flex gap-1 border-b border-line">
          {SOUND_GROUPS.map((group) => (
            <button
              key={group}
              type="button"
              role="tab"
              id={`${baseId}-tab-${group}`}
              aria-selected={group === tab}
              aria-controls={`${baseId}-panel`}
              className={`dw-label-meta px-3 py-2 ${
                group === tab ? 'border-b-2 border-matcha text-espresso' : 'text-espresso-soft'
              }`}
              onClick={() => chooseTab(group)}
            >
              {t(SOUND_GROUP_LABEL_KEYS[group])}
            </button>
          ))}
        </div>
        <div
          role="tabpanel"
          id={`${baseId}-panel`}
          aria-labelledby={`${baseId}-tab-${tab}`}
          className="flex flex-col gap-2"
        >
          {entries.map((entry) => (
            <SoundEntryButton
              key={entry.id}
              entry={entry}
              active={entry.id === audio.activeSourceId}
              playing={audio.isPlaying}
              onChoose={chooseEntry}
            />
          ))}
        </div>
      </div>
    </DialogFrame>
  );
}
