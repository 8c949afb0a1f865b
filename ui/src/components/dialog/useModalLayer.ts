import { useEffect, useLayoutEffect, useRef, type RefObject } from 'react';
import { isCloseModalPress, useCloseModalKey } from './closeModalKey';
import { focusableElements, returnFocus, trapTab } from './focusable';
import { inAnotherLayer, isTopLayer, pushLayer, removeLayer } from './modalStack';
import { useOpenModalRegistration } from './openModalRegistry';

export interface ModalLayerOptions {
  container: RefObject<HTMLElement | null>;
  onClose: () => void;
  /** Where the focus goes first; falls back to the first focusable element, then the container. */
  initialFocus?: RefObject<HTMLElement | null>;
  /** False while closing by key is not allowed (for example during an upload, or under a sub-dialog). */
  closeOnKey?: boolean;
}

/**
 * Makes an element a modal layer: the focus moves in on the next frame, Tab wraps inside, the close
 * shortcut closes the innermost layer only, and the focus returns to where it was when the layer goes.
 * While it is open the in-app shortcuts are off.
 */
export function useModalLayer({ container, onClose, initialFocus, closeOnKey = true }: ModalLayerOptions): void {
  const binding = useCloseModalKey();
  const latest = useRef({ onClose, closeOnKey, binding });
  latest.current = { onClose, closeOnKey, binding };
  const layer = useRef<symbol | null>(null);
  useOpenModalRegistration();

  useLayoutEffect(() => {
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const root = container.current;
    if (!root) return;
    const id = pushLayer(root);
    layer.current = id;
    const frame = requestAnimationFrame(() => {
      const target = initialFocus?.current ?? focusableElements(root)[0] ?? root;
      target.focus();
    });
    return () => {
      cancelAnimationFrame(frame);
      removeLayer(id);
      layer.current = null;
      if (previous && previous.isConnected) previous.focus();
    };
  }, [container, initialFocus]);

  useEffect(() => {
    function onKeyDown(event: KeyboardEvent) {
      const root = container.current;
      const id = layer.current;
      if (!root || !id || !isTopLayer(id)) return;
      if (isCloseModalPress(event, latest.current.binding)) {
        if (!latest.current.closeOnKey) return;
        event.preventDefault();
        latest.current.onClose();
        return;
      }
      trapTab(event, root);
    }
    // Whatever moved the focus out (a Tab the key handler did not see as one, a click on the page
    // behind), it comes back in: to the last element when it left from the first, else to the first.
    function onFocusIn(event: FocusEvent) {
      const root = container.current;
      const id = layer.current;
      if (!root || !id || !isTopLayer(id)) return;
      if (!(event.target instanceof Node) || root.contains(event.target)) return;
      if (inAnotherLayer(event.target)) return;
      returnFocus(root, event.relatedTarget);
    }
    document.addEventListener('keydown', onKeyDown);
    document.addEventListener('focusin', onFocusIn);
    return () => {
      document.removeEventListener('keydown', onKeyDown);
      document.removeEventListener('focusin', onFocusIn);
    };
  }, [container]);
}
