export const MENU_WIDTH = 176;
const EDGE = 8;
const GAP = 4;

export interface MenuPlacement {
  top: number;
  left: number;
}

/**
 * Where the actions menu sits: right-aligned to the trigger and kept 8 px inside the window; below the
 * trigger unless its estimated height would come closer than 8 px to the bottom, then above it.
 */
export function placeMenu(
  trigger: { top: number; bottom: number; right: number },
  window: { width: number; height: number },
  compact: boolean,
): MenuPlacement {
  const height = compact ? 72 : 82;
  const left = Math.max(EDGE, Math.min(trigger.right - MENU_WIDTH, window.width - MENU_WIDTH - EDGE));
  const below = trigger.bottom + GAP;
  const top = below + height > window.height - EDGE ? Math.max(EDGE, trigger.top - GAP - height) : below;
  return { top, left };
}
