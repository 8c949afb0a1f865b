import {
  bindingFromKeyPress,
  isBrowserReserved,
  isModifierKey,
  isProtectedKey,
  type KeyPress,
} from './bindingText';

/** What the binding recorder makes of one key press. */
export type RecordedPress =
  | { kind: 'cancel' }
  | { kind: 'wait' }
  | { kind: 'protected' }
  | { kind: 'reserved' }
  | { kind: 'binding'; binding: string };

export function recordedPress(press: KeyPress): RecordedPress {
  if (press.key === 'Escape') return { kind: 'cancel' };
  // Modifiers alone are not bindings: the recorder waits for the key they go with.
  if (isModifierKey(press.key)) return { kind: 'wait' };
  if (isProtectedKey(press.key)) return { kind: 'protected' };
  const binding = bindingFromKeyPress(press);
  return isBrowserReserved(binding) ? { kind: 'reserved' } : { kind: 'binding', binding };
}
