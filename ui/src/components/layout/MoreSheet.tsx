import { X } from 'lucide-react';
import { useEffect, useId, useRef } from 'react';
import { NavLink } from 'react-router';
import { useTranslation } from '../../contexts/LanguageContext';
import { Avatar } from '../account/Avatar';
import { useUserIdentity } from '../account/useUserIdentity';
import { useModalLayer } from '../dialog/useModalLayer';
import { MORE_ENTRIES } from './navigation';

interface Props {
  onClose: () => void;
  onOpenSounds: () => void;
  onOpenSettings: () => void;
  onOpenAccount: () => void;
  onSignOut: () => void;
}

/** The modal sheet of the bottom bar's "More" button. */
export function MoreSheet({ onClose, onOpenSounds, onOpenSettings, onOpenAccount, onSignOut }: Props) {
  const t = useTranslation();
  const identity = useUserIdentity();
  const sheet = useRef<HTMLDivElement>(null);
  const titleId = useId();
  useModalLayer({ container: sheet, onClose });

  useEffect(() => {
    const previous = document.body.style.overflow;
    document.body.style.overflow = 'hidden';
    return () => {
      document.body.style.overflow = previous;
    };
  }, []);

  // Choosing an entry closes the sheet first.
  const choose = (action: () => void) => () => {
    onClose();
    action();
  };

  return (
    <div
      className="fixed inset-0 z-40 flex items-end justify-center bg-black/70"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div
        ref={sheet}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        tabIndex={-1}
        className="dw-card flex w-full flex-col overflow-y-auto p-4"
        style={{ maxHeight: 'min(78dvh, 42rem)' }}
      >
        <h2 id={titleId} className="sr-only">
          {t('nav.moreDestinations')}
        </h2>
        <div className="mb-3 flex items-center gap-3">
          <Avatar url={identity.avatarUrl} initials={identity.initials} size={40} />
          <div className="min-w-0 flex-1">
            <p className="truncate font-bold">{identity.name}</p>
            <p className="truncate text-sm text-espresso-soft">{identity.email}</p>
          </div>
          <button
            type="button"
            className="dw-button dw-button-ghost dw-button-sm"
            aria-label={t('nav.closeMenu')}
            onClick={onClose}
          >
            <X size={14} aria-hidden="true" />
          </button>
        </div>
        <nav className="flex flex-col gap-1" aria-label={t('nav.moreDestinations')}>
          <button type="button" className="dw-button dw-button-ghost justify-start" onClick={choose(onOpenSounds)}>
            {t('nav.sounds')}
          </button>
          {MORE_ENTRIES.map((entry) => (
            <NavLink
              key={entry.path}
              to={entry.path}
              onClick={onClose}
              className={({ isActive }) =>
                `dw-button dw-button-ghost justify-start ${isActive ? 'text-matcha' : ''}`
              }
            >
              {t(entry.labelKey)}
            </NavLink>
          ))}
          <button type="button" className="dw-button dw-button-ghost justify-start" onClick={choose(onOpenSettings)}>
            {t('nav.settings')}
          </button>
          <button type="button" className="dw-button dw-button-ghost justify-start" onClick={choose(onOpenAccount)}>
            {t('account.title')}
          </button>
          <button type="button" className="dw-button dw-button-ghost justify-start" onClick={choose(onSignOut)}>
            {t('nav.signOut')}
          </button>
        </nav>
      </div>
    </div>
  );
}
