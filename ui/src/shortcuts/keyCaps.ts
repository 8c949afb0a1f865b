import { splitBinding } from './bindingText';

const KEY_CAPS: Record<string, string> = {
  Escape: 'ESC',
  ArrowUp: '↑',
  ArrowDown: '↓',
  ArrowLeft: '←',
  ArrowRight: '→',
  Enter: 'ENTER',
};

/**
 * The caps a binding or accelerator is shown with: modifier caps ("CTRL", "ALT", "SHIFT", "CMD") and
 * then the key cap. `spaceLabel` is the translated name of the space bar. An empty binding is "—".
 */
export function keyCaps(binding: string, spaceLabel: string): string[] {
  if (binding === '') return ['—'];
  const { modifiers, key } = splitBinding(binding);
  const keyCap = key === ' ' ? spaceLabel : (KEY_CAPS[key] ?? key.toUpperCase());
  return [...modifiers, keyCap];
}

/** The caps as one text ("CTRL+ALT+M"), for labels read out by screen readers. */
export function keyCapsText(binding: string, spaceLabel: string): string {
  return keyCaps(binding, spaceLabel).join('+');
}
