import { useEffect, useId, useRef, useState, type PointerEvent } from 'react';
import { useTranslation } from '../../contexts/LanguageContext';
import { DialogFrame } from '../dialog/DialogFrame';
import { cropRect, decodeImage, dragPan, encodeCrop, OUTPUT_SIDE, type Pan } from './photo';

type Phase = 'loading' | 'ready' | 'invalid' | 'processing' | 'uploading';

interface Props {
  file: File;
  onClose: () => void;
  /** Sends the encoded photo; answers true when stored. */
  onUpload: (image: Blob) => Promise<boolean>;
}

function draw(canvas: HTMLCanvasElement | null, image: CanvasImageSource, width: number, height: number, zoom: number, pan: Pan) {
  const context = canvas?.getContext('2d');
  if (!context) return;
  const rect = cropRect(width, height, zoom, pan);
  context.imageSmoothingQuality = 'high';
  context.clearRect(0, 0, OUTPUT_SIDE, OUTPUT_SIDE);
  context.drawImage(image, rect.x, rect.y, rect.side, rect.side, 0, 0, OUTPUT_SIDE, OUTPUT_SIDE);
}

/** Crops a chosen photo to a square, encodes it as a 256 × 256 WebP and uploads it. */
export function AvatarCropDialog({ file, onClose, onUpload }: Props) {
  const t = useTranslation();
  const zoomId = useId();
  const [phase, setPhase] = useState<Phase>('loading');
  const [image, setImage] = useState<{ source: CanvasImageSource; width: number; height: number } | null>(null);
  const [zoom, setZoom] = useState(1);
  const [pan, setPan] = useState<Pan>({ x: 0, y: 0 });
  const [error, setError] = useState<string | null>(null);
  const area = useRef<HTMLCanvasElement>(null);
  const preview = useRef<HTMLCanvasElement>(null);
  const drag = useRef<{ x: number; y: number; id: number } | null>(null);

  useEffect(() => {
    let current = true;
    decodeImage(file)
      .then((decoded) => {
        if (!current) return;
        const width = 'naturalWidth' in decoded ? decoded.naturalWidth : decoded.width;
        const height = 'naturalHeight' in decoded ? decoded.naturalHeight : decoded.height;
        if (!width || !height) throw new Error('empty image');
        setImage({ source: decoded, width, height });
        setPhase('ready');
      })
      .catch(() => {
        if (current) setPhase('invalid');
      });
    return () => {
      current = false;
    };
  }, [file]);

  useEffect(() => {
    if (!image) return;
    draw(area.current, image.source, image.width, image.height, zoom, pan);
    draw(preview.current, image.source, image.width, image.height, zoom, pan);
  }, [image, zoom, pan]);

  const busy = phase === 'processing' || phase === 'uploading';

  function onPointerDown(event: PointerEvent<HTMLCanvasElement>) {
    if (busy || (event.pointerType === 'mouse' && event.button !== 0)) return;
    drag.current = { x: event.clientX, y: event.clientY, id: event.pointerId };
    event.currentTarget.setPointerCapture?.(event.pointerId);
  }

  function onPointerMove(event: PointerEvent<HTMLCanvasElement>) {
    const start = drag.current;
    if (!start || start.id !== event.pointerId || !image) return;
    const displayWidth = event.currentTarget.getBoundingClientRect().width || OUTPUT_SIDE;
    setPan((p) =>
      dragPan(image.width, image.height, zoom, p, event.clientX - start.x, event.clientY - start.y, displayWidth),
    );
    drag.current = { ...start, x: event.clientX, y: event.clientY };
  }

  async function save() {
    if (!image || busy) return;
    setError(null);
    setPhase('processing');
    const encoded = await encodeCrop(image.source, cropRect(image.width, image.height, zoom, pan));
    if (encoded.error) {
      setError(encoded.error === 'too-large' ? t('account.photoProcessedTooLarge') : t('account.photoUploadError'));
      setPhase('ready');
      return;
    }
    setPhase('uploading');
    const stored = await onUpload(encoded.blob);
    if (!stored) {
      setError(t('account.photoUploadError'));
      setPhase('ready');
    }
  }

  return (
    <DialogFrame
      title={t('account.cropPhoto')}
      closeLabel={t('settings.close')}
      onClose={() => {
        if (!busy) onClose();
      }}
      closeOnBackdrop={!busy}
      closeOnKey={!busy}
      centered
    >
      {phase === 'invalid' ? (
        <p role="alert" className="text-clay">
          {t('account.photoInvalid')}
        </p>
      ) : (
        <div className="flex flex-col gap-4">
          <div className="flex flex-wrap items-end gap-4">
            <canvas
              ref={area}
              width={OUTPUT_SIDE}
              height={OUTPUT_SIDE}
              className="w-full max-w-[280px] cursor-grab touch-none border border-line"
              onPointerDown={onPointerDown}
              onPointerMove={onPointerMove}
              onPointerUp={() => (drag.current = null)}
              onPointerCancel={() => (drag.current = null)}
            />
            <div className="flex flex-col items-center gap-1">
              <canvas ref={preview} width={OUTPUT_SIDE} height={OUTPUT_SIDE} style={{ width: 72, height: 72 }} />
              <span className="dw-label-meta text-espresso-faint">{t('account.resultPreview')}</span>
            </div>
          </div>
          <div className="flex flex-col gap-1">
            <label htmlFor={zoomId} className="dw-label-meta text-espresso-soft">
              {t('account.zoomPhoto')}
            </label>
            <input
              id={zoomId}
              type="range"
              min={1}
              max={3}
              step={0.01}
              value={zoom}
              disabled={busy || phase === 'loading'}
              onChange={(event) => {
                const next = Number(event.target.value);
                setZoom(next);
                if (image) setPan((p) => dragPan(image.width, image.height, next, p, 0, 0, 1));
              }}
            />
          </div>
          <p className="text-sm text-espresso-soft">{t('account.cropHint')}</p>
          {error && (
            <p role="alert" className="text-clay">
              {error}
            </p>
          )}
          <button
            type="button"
            className="dw-button dw-button-primary"
            disabled={busy || phase !== 'ready'}
            onClick={() => void save()}
          >
            {phase === 'processing'
              ? t('account.processingPhoto')
              : phase === 'uploading'
                ? t('account.uploadingPhoto')
                : t('account.savePhoto')}
          </button>
        </div>
      )}
    </DialogFrame>
  );
}
