/** Where the running-timer strip is shown, if anywhere. */
export function globalMiniTimerPlacement(
  path: string,
  timerActive: boolean,
  pictureInPictureOpen: boolean,
): { sidebar: boolean; bottom: boolean } {
  const none = { sidebar: false, bottom: false };
  if (!timerActive || pictureInPictureOpen) return none;
  if (path.startsWith('/timer') || path.startsWith('/cycles')) return none;
  // The weekly routine page shows its own placement of the strip.
  if (path.startsWith('/weekly-tasks')) return none;
  return { sidebar: true, bottom: true };
}
