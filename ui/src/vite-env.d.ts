/// <reference types="vite/client" />

interface ImportMetaEnv {
  readonly VITE_BUILD_TARGET: 'desktop' | 'web';
  readonly VITE_BACKEND_URL?: string;
  readonly VITE_ANON_KEY?: string;
  readonly VITE_PUBLIC_SITE_ORIGIN?: string;
  readonly VITE_AVATAR_BASE_URL?: string;
  readonly VITE_SOUND_BASE_URL?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
