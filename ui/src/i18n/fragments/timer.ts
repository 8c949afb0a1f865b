import type { DictionaryFragment } from '../fragment';

// The focus timer engine: mode and phase labels, the pause/continue labels shared with the desktop
// mini timer, and the desktop notifications announced at phase and step ends.
export const fragment: DictionaryFragment = {
  en: {
    timer: {
      pomodoro: 'Pomodoro',
      timerMode: 'Timer',
      freeMode: 'Free',
      freeDescription: 'Start now and finish whenever you want.',
      phaseFocus: 'Focus',
      phaseShortBreak: 'Short break',
      phaseLongBreak: 'Long break',
      pause: 'Pause',
      continue: 'Continue',
    },
    notifications: {
      workCompleteTitle: 'Focus session complete',
      workCompleteBody: 'Your break is ready.',
      breakCompleteTitle: 'Break complete',
      breakCompleteBody: 'The next focus session is ready.',
      cycleStepCompleteTitle: 'Step complete',
      cycleStepCompleteBody: '"{label}" is done. Next step is ready.',
    },
  },
  pt: {
    timer: {
      pomodoro: 'Pomodoro',
      timerMode: 'Timer',
      freeMode: 'Livre',
      freeDescription: 'Comece agora e termine quando quiser.',
      phaseFocus: 'Foco',
      phaseShortBreak: 'Pausa curta',
      phaseLongBreak: 'Pausa longa',
      pause: 'Pausar',
      continue: 'Continuar',
    },
    notifications: {
      workCompleteTitle: 'Sessão de foco concluída',
      workCompleteBody: 'Sua pausa está pronta.',
      breakCompleteTitle: 'Pausa concluída',
      breakCompleteBody: 'A próxima sessão de foco está pronta.',
      cycleStepCompleteTitle: 'Etapa concluída',
      cycleStepCompleteBody: '"{label}" foi concluída. A próxima etapa está pronta.',
    },
  },
  es: {
    timer: {
      pomodoro: 'Pomodoro',
      timerMode: 'Temporizador',
      freeMode: 'Libre',
      freeDescription: 'Empieza ahora y termina cuando quieras.',
      phaseFocus: 'Enfoque',
      phaseShortBreak: 'Descanso corto',
      phaseLongBreak: 'Descanso largo',
      pause: 'Pausar',
      continue: 'Continuar',
    },
    notifications: {
      workCompleteTitle: 'Sesión de enfoque completada',
      workCompleteBody: 'Tu descanso está listo.',
      breakCompleteTitle: 'Descanso completado',
      breakCompleteBody: 'La siguiente sesión de enfoque está lista.',
      cycleStepCompleteTitle: 'Paso completado',
      cycleStepCompleteBody: '"{label}" se completó. El siguiente paso está listo.',
    },
  },
};
