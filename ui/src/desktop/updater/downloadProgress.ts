import type { UpdaterProgress } from '../commands';

/** Download counters; `percent` is null while the size is unknown (the bar is then drawn full). */
export interface DownloadProgress {
  total: number;
  downloaded: number;
  percent: number | null;
}

export const DOWNLOAD_START: DownloadProgress = { total: 0, downloaded: 0, percent: 0 };

/**
 * Applies one progress event. Only "Finished" reaches 100: a download whose byte count reaches the
 * announced size is not yet verified, so the share is held at 99 until then.
 */
export function applyProgress(progress: DownloadProgress, event: UpdaterProgress): DownloadProgress {
  let { total, downloaded } = progress;
  switch (event.event) {
    case 'Finished':
      return { total, downloaded, percent: 100 };
    case 'Started':
      total = typeof event.contentLength === 'number' && event.contentLength > 0 ? event.contentLength : 0;
      break;
    case 'Progress':
      downloaded += Number.isFinite(event.chunkLength) && event.chunkLength > 0 ? event.chunkLength : 0;
      break;
    default:
      return progress;
  }
  const percent = total > 0 ? Math.min(99, Math.round((downloaded / total) * 100)) : null;
  return { total, downloaded, percent };
}
