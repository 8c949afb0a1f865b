import { useEffect, useMemo, useState, type ReactNode } from 'react';
import { notify, requestNotificationPermission } from '../../audio/notifications';
import { createSoundSynth, type SoundSynth } from '../../audio/soundSynth';
import { createScreenWakeLock } from '../../audio/wakeLock';
import { AlertServiceContext, type AlertService } from '../timerServices';

// One synthesizer for the page: the audio context is created on first use and then kept.
let sharedSynth: SoundSynth | null = null;

function synth(): SoundSynth {
  sharedSynth ??= createSoundSynth();
  return sharedSynth;
}

/** Chimes, the task-complete click, desktop notifications and the screen wake lock. */
export function AlertServiceProvider({ children }: { children: ReactNode }) {
  const [wakeLock] = useState(() => createScreenWakeLock());

  useEffect(() => () => wakeLock.release(), [wakeLock]);

  const service = useMemo<AlertService>(
    () => ({
      chime: (kind) => synth().chime(kind),
      taskCompleteClick: () => synth().taskCompleteClick(),
      notify: (title, body, options = {}) => {
        void notify(title, body, options.icon, { allowWhenVisible: options.allowWhenVisible ?? false });
      },
      requestNotificationPermission,
      requestWakeLock: () => wakeLock.request(),
      releaseWakeLock: () => wakeLock.release(),
    }),
    [wakeLock],
  );

  return <AlertServiceContext.Provider value={service}>{children}</AlertServiceContext.Provider>;
}
