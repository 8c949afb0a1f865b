import { createContext, useContext } from 'react';
import type { FocusAudioState } from '../../audio/FocusAudioEngine';
import type { SoundEntry } from '../../audio/soundCatalog';

/** The ambient focus audio as the screens see it. */
export interface FocusAudioService extends FocusAudioState {
  activeSource: SoundEntry | null;
  catalog: readonly SoundEntry[];
  rememberLastSound: boolean;
  setRememberLastSound: (remember: boolean) => void;
  selectSource: (id: string, options?: { autoplay?: boolean }) => Promise<boolean>;
  play: () => Promise<boolean>;
  pause: () => void;
  togglePlay: () => void;
  setMuted: (muted: boolean) => void;
  toggleMuted: () => void;
  setVolume: (volume: number) => void;
}

export const FocusAudioContext = createContext<FocusAudioService | null>(null);

export function useFocusAudio(): FocusAudioService {
  const service = useContext(FocusAudioContext);
  if (!service) throw new Error('useFocusAudio must be used within FocusAudioProvider');
  return service;
}
