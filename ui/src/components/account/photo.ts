export const MAX_ORIGINAL_BYTES = 5_242_880;
export const MAX_PROCESSED_BYTES = 153_600;
export const OUTPUT_SIDE = 256;
export const WEBP_QUALITY = 0.7;
export const ACCEPTED_TYPES = ['image/jpeg', 'image/png', 'image/webp'] as const;

export type PhotoCheck = 'missing' | 'type' | 'invalid' | 'size';

/** Checks a chosen file before it is decoded; answers the problem's code or null. */
export function checkPhotoFile(file: Pick<File, 'type' | 'size'> | null | undefined): PhotoCheck | null {
  if (!file) return 'missing';
  if (!(ACCEPTED_TYPES as readonly string[]).includes(file.type)) return 'type';
  if (!Number.isFinite(file.size) || file.size <= 0) return 'invalid';
  if (file.size > MAX_ORIGINAL_BYTES) return 'size';
  return null;
}

export interface Pan {
  x: number;
  y: number;
}

export interface CropRect {
  x: number;
  y: number;
  side: number;
}

export function cropSide(width: number, height: number, zoom: number): number {
  return Math.min(width, height) / Math.min(3, Math.max(1, zoom));
}

/** Limits the pan so that the crop square never leaves the image. */
export function clampPan(width: number, height: number, zoom: number, pan: Pan): Pan {
  const side = cropSide(width, height, zoom);
  const maxX = (width - side) / 2;
  const maxY = (height - side) / 2;
  return { x: Math.min(maxX, Math.max(-maxX, pan.x)), y: Math.min(maxY, Math.max(-maxY, pan.y)) };
}

/** The square of the image that is kept: centred on the image centre moved by the pan. */
export function cropRect(width: number, height: number, zoom: number, pan: Pan): CropRect {
  const side = cropSide(width, height, zoom);
  const p = clampPan(width, height, zoom, pan);
  return { x: (width - side) / 2 + p.x, y: (height - side) / 2 + p.y, side };
}

/**
 * The pan after dragging by (dx, dy) screen pixels over a crop area shown `displayWidth` wide. The
 * image follows the pointer, so the crop moves the other way.
 */
export function dragPan(
  width: number,
  height: number,
  zoom: number,
  pan: Pan,
  dx: number,
  dy: number,
  displayWidth: number,
): Pan {
  const scale = cropSide(width, height, zoom) / Math.max(1, displayWidth);
  return clampPan(width, height, zoom, { x: pan.x - dx * scale, y: pan.y - dy * scale });
}

export type EncodeResult = { blob: Blob; error: null } | { blob: null; error: 'unsupported' | 'too-large' };

/** Draws the crop on an opaque 256 × 256 canvas and encodes it as WebP. */
export async function encodeCrop(source: CanvasImageSource, rect: CropRect): Promise<EncodeResult> {
  const canvas = document.createElement('canvas');
  canvas.width = OUTPUT_SIDE;
  canvas.height = OUTPUT_SIDE;
  const context = canvas.getContext('2d', { alpha: false });
  if (!context) return { blob: null, error: 'unsupported' };
  context.imageSmoothingEnabled = true;
  context.imageSmoothingQuality = 'high';
  context.fillStyle = '#000000';
  context.fillRect(0, 0, OUTPUT_SIDE, OUTPUT_SIDE);
  context.drawImage(source, rect.x, rect.y, rect.side, rect.side, 0, 0, OUTPUT_SIDE, OUTPUT_SIDE);
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/webp', WEBP_QUALITY));
  if (!blob || blob.type !== 'image/webp') return { blob: null, error: 'unsupported' };
  if (blob.size > MAX_PROCESSED_BYTES) return { blob: null, error: 'too-large' };
  return { blob, error: null };
}

/** Decodes an image file honouring its embedded orientation. */
export async function decodeImage(file: Blob): Promise<ImageBitmap | HTMLImageElement> {
  if (typeof createImageBitmap === 'function') {
    return createImageBitmap(file, { imageOrientation: 'from-image' });
  }
  const url = URL.createObjectURL(file);
  try {
    const image = new Image();
    image.style.imageOrientation = 'from-image';
    image.src = url;
    await image.decode();
    return image;
  } finally {
    URL.revokeObjectURL(url);
  }
}
