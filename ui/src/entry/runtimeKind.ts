import '../desktop/hostObject';

export type RuntimeKind = 'desktop' | 'web';

/** Desktop when the host's marker is present or the bundle was built for the desktop. */
export function detectRuntimeKind(markerPresent: boolean, buildTarget: string | undefined): RuntimeKind {
  return markerPresent || buildTarget === 'desktop' ? 'desktop' : 'web';
}

const kind: RuntimeKind = detectRuntimeKind(
  typeof window !== 'undefined' && window.__VELTUMO__ !== undefined,
  import.meta.env.VITE_BUILD_TARGET,
);

export function runtimeKind(): RuntimeKind {
  return kind;
}

export function isDesktop(): boolean {
  return kind === 'desktop';
}

export function isWeb(): boolean {
  return kind === 'web';
}
