import { ChevronUp } from 'lucide-react';
import { useEffect, useId, useRef, useState } from 'react';
import { useTranslation } from '../../contexts/LanguageContext';
import { Avatar } from '../account/Avatar';
import { useUserIdentity } from '../account/useUserIdentity';

interface Props {
  onOpenAccount: (opener: HTMLElement | null) => void;
  onSignOut: () => void;
}

/** The sidebar's account button and the menu that opens above it. */
export function AccountMenu({ onOpenAccount, onSignOut }: Props) {
  const t = useTranslation();
  const identity = useUserIdentity();
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const menuId = useId();

  useEffect(() => {
    if (!open) return;
    const onPointer = (event: PointerEvent | MouseEvent) => {
      if (root.current && event.target instanceof Node && !root.current.contains(event.target)) setOpen(false);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') {
        setOpen(false);
        button.current?.focus();
      }
    };
    document.addEventListener('pointerdown', onPointer);
    document.addEventListener('mousedown', onPointer);
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('pointerdown', onPointer);
      document.removeEventListener('mousedown', onPointer);
      document.removeEventListener('keydown', onKey);
    };
  }, [open]);

  return (
    <div ref={root} className="relative">
      {open && (
        <div
          id={menuId}
          role="menu"
          className="dw-card dw-popover absolute right-0 bottom-full left-0 mb-2 flex flex-col p-1"
        >
          <button
            type="button"
            role="menuitem"
            className="dw-button dw-button-ghost justify-start"
            onClick={() => {
              setOpen(false);
              onOpenAccount(button.current);
            }}
          >
            {t('account.title')}
          </button>
          <button
            type="button"
            role="menuitem"
            className="dw-button dw-button-ghost justify-start"
            onClick={() => {
              setOpen(false);
              onSignOut();
            }}
          >
            {t('nav.signOut')}
          </button>
        </div>
      )}
      <button
        ref={button}
        type="button"
        className="dw-control flex w-full items-center gap-3 p-2 text-left"
        aria-label={t('account.openMenu')}
        aria-haspopup="menu"
        aria-expanded={open}
        aria-controls={open ? menuId : undefined}
        onClick={() => setOpen((v) => !v)}
      >
        <Avatar url={identity.avatarUrl} initials={identity.initials} size={30} />
        <span className="min-w-0 flex-1 truncate text-sm">{identity.name}</span>
        <ChevronUp size={14} aria-hidden="true" className={open ? '' : 'rotate-180'} />
      </button>
    </div>
  );
}
