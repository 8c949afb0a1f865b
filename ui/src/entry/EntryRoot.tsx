import { Suspense, type ComponentType, type LazyExoticComponent } from 'react';
import { EntryErrorBoundary } from './EntryErrorBoundary';
import type { EntryTexts } from './entryTexts';

interface Props {
  texts: EntryTexts;
  view: LazyExoticComponent<ComponentType>;
}

/** The lazily loaded view with the entry's loading text and error screen around it. */
export function EntryRoot({ texts, view: View }: Props) {
  return (
    <EntryErrorBoundary texts={texts}>
      <Suspense
        fallback={
          <div className="entry-screen" role="status">
            <p className="entry-message">{texts.loading}</p>
          </div>
        }
      >
        <View />
      </Suspense>
    </EntryErrorBoundary>
  );
}
