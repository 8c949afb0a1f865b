import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore, type ReactNode } from 'react';
import { FocusAudioEngine, type AudioElementLike } from '../../audio/FocusAudioEngine';
import { readAudioPreferences, writeAudioPreferences } from '../../audio/audioPreferences';
import { buildSoundCatalog, restrictToLibrary } from '../../audio/soundCatalog';
import { fetchSoundListing } from '../../audio/soundListing';
import { runtimeConfig } from '../../data/supabaseClient';
import { FocusAudioContext, type FocusAudioService } from './focusAudioContext';

export interface FocusAudioProviderProps {
  children: ReactNode;
  /** The sound library base; defaults to the runtime config's `soundBaseUrl`. */
  soundBaseUrl?: string | null;
  createAudio?: () => AudioElementLike;
}

interface Setup {
  engine: FocusAudioEngine;
  rememberLastSound: boolean;
}

/** The ambient focus audio, created once per signed-in user; it keeps playing across pages. */
export function FocusAudioProvider({ children, soundBaseUrl, createAudio }: FocusAudioProviderProps) {
  const baseUrl = soundBaseUrl === undefined ? runtimeConfig()?.soundBaseUrl : soundBaseUrl;
  const [setup] = useState<Setup>(() => {
    const preferences = readAudioPreferences();
    const catalog = buildSoundCatalog(baseUrl);
    const engine = new FocusAudioEngine({
      catalog,
      initialSourceId: preferences.activeSourceId,
      initialVolume: preferences.volume,
      initialMuted: preferences.isMuted,
      ...(createAudio ? { createAudio } : {}),
    });
    return { engine, rememberLastSound: preferences.rememberLastSound };
  });
  const { engine } = setup;
  const { catalog } = engine;
  const subscribe = useCallback((onChange: () => void) => engine.subscribe(onChange), [engine]);
  const snapshot = useCallback(() => engine.getState(), [engine]);
  const state = useSyncExternalStore(subscribe, snapshot);
  const [rememberLastSound, setRememberLastSound] = useState(setup.rememberLastSound);

  // Only what the library holds is offered as playable; the rest is marked unavailable.
  useEffect(() => {
    let current = true;
    void fetchSoundListing(baseUrl).then(({ data, error }) => {
      if (error) console.warn('[audio] Could not read the sound library listing', error.message);
      if (current && data) engine.replaceCatalog(restrictToLibrary(engine.catalog, data));
    });
    return () => {
      current = false;
    };
  }, [engine, baseUrl]);

  // A remount in development runs the cleanup and the effect again at once: the teardown waits one
  // turn and is called off when the provider comes back.
  const teardownTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => {
    if (teardownTimer.current !== null) {
      clearTimeout(teardownTimer.current);
      teardownTimer.current = null;
    }
    return () => {
      teardownTimer.current = setTimeout(() => {
        teardownTimer.current = null;
        void engine.teardown();
      }, 0);
    };
  }, [engine]);

  // The record follows every change of volume, mute, source or the remember flag (not the first render).
  const written = useRef<string | null>(null);
  useEffect(() => {
    const record = {
      volume: state.volume,
      isMuted: state.isMuted,
      rememberLastSound,
      activeSourceId: rememberLastSound ? state.activeSourceId : null,
    };
    const text = JSON.stringify(record);
    if (written.current !== null && written.current !== text) writeAudioPreferences(record);
    written.current = text;
  }, [state.volume, state.isMuted, state.activeSourceId, rememberLastSound]);

  const value = useMemo<FocusAudioService>(
    () => ({
      ...state,
      activeSource: catalog.find((entry) => entry.id === state.activeSourceId) ?? null,
      catalog,
      rememberLastSound,
      setRememberLastSound: (remember: boolean) => setRememberLastSound(remember === true),
      selectSource: (id, options) => engine.selectSource(id, options),
      play: () => engine.play(),
      pause: () => engine.pause(),
      togglePlay: () => engine.togglePlay(),
      setMuted: (muted) => engine.setMuted(muted),
      toggleMuted: () => engine.toggleMuted(),
      setVolume: (volume) => engine.setVolume(volume),
    }),
    [state, catalog, rememberLastSound, engine],
  );

  return <FocusAudioContext.Provider value={value}>{children}</FocusAudioContext.Provider>;
}
