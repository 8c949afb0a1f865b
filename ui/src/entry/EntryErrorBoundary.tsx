import { Component, type ReactNode } from 'react';
import type { EntryTexts } from './entryTexts';

interface Props {
  texts: EntryTexts;
  children: ReactNode;
}

interface State {
  failed: boolean;
}

/** Replaces the whole screen when anything outside a section boundary fails; only a reload leaves it. */
export class EntryErrorBoundary extends Component<Props, State> {
  override state: State = { failed: false };

  static getDerivedStateFromError(): State {
    return { failed: true };
  }

  override componentDidCatch(error: unknown): void {
    console.error('[Veltumo] The application could not be opened.', error);
  }

  override render(): ReactNode {
    if (!this.state.failed) return this.props.children;
    const { texts } = this.props;
    return (
      <div className="entry-screen" role="alert">
        <p className="entry-message">{texts.error}</p>
        <button type="button" className="dw-button dw-button-primary" onClick={() => window.location.reload()}>
          {texts.retry}
        </button>
      </div>
    );
  }
}
