/** How list entries slide aside, and how a keyboard step moves the dragged one. */
export const SLIDE = 'transform 200ms ease';

const TRANSITION_EVENTS = ['transitionrun', 'transitionstart', 'transitionend', 'transitioncancel'];
let contained = false;

/**
 * Nothing in the page listens to a list entry's slide, but each slide sends three transition events, and
 * each went through the page's whole event dispatch on every step of a drag. They stop at the window.
 */
export function containSlideEvents() {
  if (contained || typeof window === 'undefined') return;
  contained = true;
  const stop = (event: Event) => {
    if (event.target instanceof Element && event.target.classList.contains('dw-sortable-item')) event.stopPropagation();
  };
  for (const type of TRANSITION_EVENTS) window.addEventListener(type, stop, { capture: true, passive: true });
}
