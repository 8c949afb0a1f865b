import { useContext, useEffect, useRef, type RefObject } from 'react';
import { useNavigate } from 'react-router';
import { isEditableTarget } from '../../components/dialog/focusable';
import { openModalCount } from '../../components/dialog/openModalRegistry';
import { bindingFromKeyPress } from '../../shortcuts/bindingText';
import { matchShortcut } from '../../shortcuts/matchShortcut';
import type { Keymap, ShortcutActionId } from '../../shortcuts/shortcutActions';
import { SoundLibraryContext } from '../audio/soundLibraryContext';
import { DesktopRuntimeContext } from '../desktop/desktopRuntimeContext';
import { usePictureInPicture } from '../pip/usePictureInPicture';
import { useTimerStatus } from '../timer/useTimer';
import type { CycleShortcutHandlers } from './keyboardShortcutsContext';

export interface DispatchState {
  keymap: Keymap;
  legendOpen: boolean;
  toggleLegend: () => void;
  cycleHandlers: RefObject<CycleShortcutHandlers | null>;
}

function isDragHandle(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest('[data-reorder-handle]') !== null;
}

/**
 * The one key listener of the in-app shortcuts. It stays quiet while a modal layer or the legend is
 * open, while the user types into a field and while the focus is on a drag handle; otherwise the press's
 * binding picks the action.
 */
export function useShortcutDispatch(state: DispatchState): void {
  const navigate = useNavigate();
  const timer = useTimerStatus();
  const pip = usePictureInPicture();
  const desktop = useContext(DesktopRuntimeContext);
  const library = useContext(SoundLibraryContext);
  const latest = useRef({ state, navigate, timer, pip, desktop, library });
  latest.current = { state, navigate, timer, pip, desktop, library };

  useEffect(() => {
    function run(id: ShortcutActionId): void {
      const { state, navigate, timer, pip, desktop, library } = latest.current;
      const cycle = state.cycleHandlers.current;
      switch (id) {
        case 'playPause':
          if (cycle) cycle.onPlayPause();
          else if (timer.isRunning) timer.pause();
          else timer.start();
          return;
        case 'skip':
          if (cycle) cycle.onSkip();
          else if (timer.mode === 'pomodoro') timer.skipPhase();
          return;
        case 'toggleZen':
          timer.toggleManualZen();
          return;
        case 'goDashboard':
          void navigate('/app');
          return;
        case 'goReports':
          void navigate('/reports');
          return;
        case 'openLegend':
          state.toggleLegend();
          return;
        case 'togglePip':
          // The host's mini timer toggles itself on the desktop.
          if (desktop?.isDesktop) desktop.showMiniTimer();
          else pip.toggleFloatingTimer();
          return;
        case 'toggleSounds':
          library?.toggleSoundLibrary();
          return;
        case 'closeModal':
          // Open dialogs handle their close key themselves.
          return;
      }
    }

    function onKeyDown(event: KeyboardEvent) {
      // A drag handle's keys (Space lifts and drops, arrows move, Escape cancels) belong to the drag.
      if (isEditableTarget(event.target) || isDragHandle(event.target)) return;
      const { state, library } = latest.current;
      const id = matchShortcut(state.keymap, bindingFromKeyPress(event));
      if (!id) return;
      const openModals = openModalCount();
      // The sound library is a modal layer of its own; its key still closes it when it is the only one.
      const closesLibrary = id === 'toggleSounds' && !!library?.isOpen && openModals <= 1 && !state.legendOpen;
      if ((openModals > 0 || state.legendOpen) && !closesLibrary) return;
      event.preventDefault();
      run(id);
    }

    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, []);
}
