import { Loader2, Pause, Play, Volume2, VolumeX } from 'lucide-react';
import { useId } from 'react';
import { soundEntryName } from '../../audio/soundCatalog';
import { useFocusAudio } from '../../contexts/audio/focusAudioContext';
import { useTranslation } from '../../contexts/LanguageContext';

function stateKey(status: string): string {
  if (status === 'loading') return 'audio.loading';
  if (status === 'playing') return 'audio.playing';
  return 'audio.pausedState';
}

/** What plays now, with play/pause, mute, the volume and the track error line. */
export function NowPlayingPanel() {
  const t = useTranslation();
  const audio = useFocusAudio();
  const volumeId = useId();
  const source = audio.activeSource;
  const loading = audio.status === 'loading';

  return (
    <section className="dw-card flex flex-col gap-3 p-4" aria-label={t('audio.nowPlaying')}>
      <div className="flex items-start justify-between gap-3">
        <div className="min-w-0">
          <p className="dw-label-meta text-espresso-soft">{t('audio.nowPlaying')}</p>
          <p className="truncate font-semibold" data-testid="now-playing-name">
            {soundEntryName(source, t)}
          </p>
          {source?.author && <p className="text-sm text-espresso-soft">{source.author}</p>}
        </div>
        {source && (
          <span className="dw-label-meta text-espresso-soft" data-testid="now-playing-state">
            {t(stateKey(audio.status))}
          </span>
        )}
      </div>

      <div className="flex items-center gap-2">
        <button
          type="button"
          className="dw-button dw-button-primary dw-button-sm"
          aria-label={audio.isPlaying ? t('audio.pause') : t('audio.play')}
          disabled={!source || loading}
          onClick={() => audio.togglePlay()}
        >
          {loading ? (
            <Loader2 size={14} className="dw-spin" aria-hidden="true" />
          ) : audio.isPlaying ? (
            <Pause size={14} aria-hidden="true" />
          ) : (
            <Play size={14} aria-hidden="true" />
          )}
        </button>
        <button
          type="button"
          className="dw-button dw-button-secondary dw-button-sm"
          aria-label={audio.isMuted ? t('audio.unmute') : t('audio.mute')}
          disabled={!source}
          onClick={() => audio.toggleMuted()}
        >
          {audio.isMuted ? <VolumeX size={14} aria-hidden="true" /> : <Volume2 size={14} aria-hidden="true" />}
        </button>
        <label htmlFor={volumeId} className="sr-only">
          {t('audio.volume')}
        </label>
        <input
          id={volumeId}
          type="range"
          min={0}
          max={100}
          step={1}
          value={audio.volume}
          className="min-w-0 flex-1 accent-[color:var(--accent)]"
          onChange={(event) => audio.setVolume(Number(event.target.value))}
        />
        <span className="dw-label-meta w-10 text-right tabular-nums">{`${Math.round(audio.volume)}%`}</span>
      </div>

      {audio.error !== null && (
        <div
          role="alert"
          className="flex flex-wrap items-center justify-between gap-2 text-sm text-[color:var(--danger)]"
        >
          <span>{t('audio.trackLoadError')}</span>
          <button
            type="button"
            className="dw-button dw-button-secondary dw-button-sm"
            onClick={() => audio.togglePlay()}
          >
            {t('audio.tryAgain')}
          </button>
        </div>
      )}
    </section>
  );
}
