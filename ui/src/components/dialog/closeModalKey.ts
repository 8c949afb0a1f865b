import { createContext, useContext } from 'react';
import { bindingFromKeyPress } from '../../shortcuts/bindingText';
import { isEditableTarget } from './focusable';

/**
 * The key bound to closing the open modal. Escape unless the in-app shortcut service provides another
 * binding through this context.
 */
export const CloseModalKeyContext = createContext<string>('Escape');

export function useCloseModalKey(): string {
  return useContext(CloseModalKeyContext);
}

/** Whether a key press means "close": Escape always counts; another binding never while typing. */
export function isCloseModalPress(event: KeyboardEvent, binding: string): boolean {
  if (binding === 'Escape') return event.key === 'Escape';
  if (bindingFromKeyPress(event) !== binding) return false;
  return !isEditableTarget(event.target);
}
