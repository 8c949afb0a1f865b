const FOCUSABLE = [
  'a[href]',
  'area[href]',
  'button:not([disabled])',
  'input:not([disabled]):not([type="hidden"])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  'iframe',
  '[contenteditable="true"]',
  '[tabindex]:not([tabindex="-1"])',
].join(',');

/** Elements inside a container that take the keyboard focus, in document order. */
export function focusableElements(container: HTMLElement): HTMLElement[] {
  return Array.from(container.querySelectorAll<HTMLElement>(FOCUSABLE)).filter(
    (el) => !el.hasAttribute('inert') && el.getAttribute('aria-hidden') !== 'true' && !el.closest('[hidden]'),
  );
}

/** Whether the focus sits in a field where typed keys belong to the field. */
export function isEditableTarget(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  const tag = target.tagName;
  return tag === 'INPUT' || tag === 'TEXTAREA' || tag === 'SELECT' || target.isContentEditable;
}

/**
 * Whether a key press is Tab. Some engines report Shift+Tab under the toolkit's own key name
 * ("ISO_Left_Tab" in GTK) rather than "Tab"; the key code is 9 in every one of them.
 */
function isTabPress(event: KeyboardEvent): boolean {
  return event.key === 'Tab' || event.key === 'ISO_Left_Tab' || event.code === 'Tab' || event.keyCode === 9;
}

/** Keeps Tab and Shift+Tab inside the container, wrapping at both ends. */
export function trapTab(event: KeyboardEvent, container: HTMLElement): void {
  if (!isTabPress(event)) return;
  const items = focusableElements(container);
  if (items.length === 0) {
    event.preventDefault();
    container.focus();
    return;
  }
  const first = items[0]!;
  const last = items[items.length - 1]!;
  const active = document.activeElement;
  const inside = active instanceof Node && container.contains(active);
  if (event.shiftKey && (active === first || !inside || active === container)) {
    event.preventDefault();
    last.focus();
  } else if (!event.shiftKey && (active === last || !inside)) {
    event.preventDefault();
    first.focus();
  }
}

/** Brings the focus back into the container: to its last element when it left from the first one. */
export function returnFocus(container: HTMLElement, leftFrom: EventTarget | null): void {
  const items = focusableElements(container);
  const first = items[0];
  const last = items[items.length - 1];
  const target = leftFrom === first && last ? last : (first ?? container);
  target.focus();
}
