import { StrictMode, lazy, type ComponentType } from 'react';
import { createRoot } from 'react-dom/client';
import './fonts';
import '../assets/styles.css';
import { EntryRoot } from './entry/EntryRoot';
import { decideEntry, type EntryView } from './entry/entryDecision';
import { ENTRY_TEXTS, currentBootLanguage } from './entry/entryTexts';
import { prepareDocument } from './entry/prepareDocument';
import { runtimeKind } from './entry/runtimeKind';

type Loader = () => Promise<{ default: ComponentType }>;

const loaders: Record<EntryView, Loader> = {
  'mini-timer': () => import('./pages/MiniTimerView'),
  'desktop-auth-callback': () => import('./pages/DesktopAuthCallbackPage'),
  public: () => import('./pages/PublicPage'),
  // The application waits for the backend client; a missing config fails into the error screen.
  app: async () => {
    const [{ initBackendClient }, app] = await Promise.all([
      import('./data/supabaseClient'),
      import('./App'),
    ]);
    const result = await initBackendClient();
    if (result.error) throw new Error(result.error);
    return app;
  },
};

const view = decideEntry(runtimeKind(), window.location);
const texts = ENTRY_TEXTS[currentBootLanguage()];
if (view !== 'public') prepareDocument(document, texts.title);

const mount = document.getElementById('root');
if (mount) {
  createRoot(mount).render(
    <StrictMode>
      <EntryRoot texts={texts} view={lazy(loaders[view])} />
    </StrictMode>,
  );
}
