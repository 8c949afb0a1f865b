/** The parts of the browser's Document Picture-in-Picture API that the floating timer uses. */
export interface DocumentPictureInPictureApi {
  requestWindow: (options?: { width?: number; height?: number }) => Promise<Window>;
}

export function documentPictureInPicture(host: Window = window): DocumentPictureInPictureApi | null {
  const api = (host as unknown as { documentPictureInPicture?: DocumentPictureInPictureApi }).documentPictureInPicture;
  return api && typeof api.requestWindow === 'function' ? api : null;
}

export const FLOATING_WINDOW_SIZE = { width: 320, height: 118 } as const;
