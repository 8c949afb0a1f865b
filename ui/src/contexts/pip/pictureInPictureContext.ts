import { createContext } from 'react';

/** The floating mini timer: the browser's picture-in-picture window, or the host's window on the desktop. */
export interface PictureInPictureService {
  /** The browser offers document picture-in-picture windows. */
  isSupported: boolean;
  /** A browser picture-in-picture window is open. */
  isActive: boolean;
  /** Same as `isActive`; the layout shell hides its strip while it is true. */
  pictureInPictureOpen: boolean;
  show: () => Promise<void>;
  hide: () => void;
  toggle: () => Promise<void>;
  /** Opening entry point: the host's mini timer on the desktop, else `show`. */
  openFloatingTimer: () => void;
  /** Toggling entry point: the host's mini timer on the desktop (it toggles itself), else `toggle`. */
  toggleFloatingTimer: () => void;
}

const nothing = async () => {};

export const IDLE_PICTURE_IN_PICTURE: PictureInPictureService = {
  isSupported: false,
  isActive: false,
  pictureInPictureOpen: false,
  show: nothing,
  hide: () => {},
  toggle: nothing,
  openFloatingTimer: () => {},
  toggleFloatingTimer: () => {},
};

export const PictureInPictureContext = createContext<PictureInPictureService>(IDLE_PICTURE_IN_PICTURE);
