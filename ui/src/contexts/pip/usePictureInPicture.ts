import { useContext } from 'react';
import { PictureInPictureContext, type PictureInPictureService } from './pictureInPictureContext';

export function usePictureInPicture(): PictureInPictureService {
  return useContext(PictureInPictureContext);
}
