import { Pencil, Trash2 } from 'lucide-react';
import { useEffect, useId, useLayoutEffect, useRef, useState, type KeyboardEvent, type RefObject } from 'react';
import { createPortal } from 'react-dom';
import { glyphClasses } from '../icons/Glyph';
import { MENU_WIDTH, placeMenu, type MenuPlacement } from './menuPlacement';

export interface TaskActionsMenuProps {
  ariaLabel: string;
  editLabel: string;
  deleteLabel: string;
  onEdit: () => void;
  /** Gets the trigger, so a following dialog can give the focus back to it. */
  onDelete: (trigger: HTMLButtonElement) => void;
  compact?: boolean;
  triggerClassName?: string;
}

/**
 * The per-row menu with Edit and Delete, drawn in the body above everything else. A closed menu is only
 * its trigger: lists show it on every row, so the open menu's focus handling and listeners live in a part
 * of their own that exists only while it is open.
 */
export function TaskActionsMenu({
  ariaLabel,
  editLabel,
  deleteLabel,
  onEdit,
  onDelete,
  compact = false,
  triggerClassName = '',
}: TaskActionsMenuProps) {
  const menuId = useId();
  const trigger = useRef<HTMLButtonElement>(null);
  const [placement, setPlacement] = useState<MenuPlacement | null>(null);
  const open = placement !== null;

  const place = () => {
    const box = trigger.current?.getBoundingClientRect();
    if (!box) return;
    setPlacement(placeMenu(box, { width: window.innerWidth, height: window.innerHeight }, compact));
  };

  const close = (returnFocus: boolean) => {
    setPlacement(null);
    if (returnFocus) trigger.current?.focus();
  };

  // The trigger's title is also its name (its only content is a hidden glyph): no aria-label beside it.
  return (
    <>
      <button
        ref={trigger}
        type="button"
        title={ariaLabel}
        aria-haspopup="menu"
        aria-expanded={open}
        aria-controls={open ? menuId : undefined}
        className={`dw-button dw-button-ghost dw-button-sm ${glyphClasses('more', compact ? 13 : 16)} ${triggerClassName}`}
        onClick={() => (open ? close(false) : place())}
      />
      {placement && (
        <OpenActionsMenu
          id={menuId}
          placement={placement}
          trigger={trigger}
          ariaLabel={ariaLabel}
          editLabel={editLabel}
          deleteLabel={deleteLabel}
          compact={compact}
          onPlace={place}
          onClose={close}
          onEdit={onEdit}
          onDelete={onDelete}
        />
      )}
    </>
  );
}

interface OpenActionsMenuProps extends Omit<TaskActionsMenuProps, 'triggerClassName'> {
  id: string;
  placement: MenuPlacement;
  trigger: RefObject<HTMLButtonElement | null>;
  compact: boolean;
  onPlace: () => void;
  onClose: (returnFocus: boolean) => void;
}

function OpenActionsMenu({
  id,
  placement,
  trigger,
  ariaLabel,
  editLabel,
  deleteLabel,
  compact,
  onPlace,
  onClose,
  onEdit,
  onDelete,
}: OpenActionsMenuProps) {
  const menu = useRef<HTMLDivElement>(null);

  useLayoutEffect(() => {
    const frame = requestAnimationFrame(() => menu.current?.querySelector<HTMLElement>('[role="menuitem"]')?.focus());
    return () => cancelAnimationFrame(frame);
  }, []);

  useEffect(() => {
    const outside = (target: EventTarget | null) =>
      !(target instanceof Node && (menu.current?.contains(target) || trigger.current?.contains(target)));
    const onPointerDown = (event: MouseEvent) => {
      if (outside(event.target)) onClose(false);
    };
    const onScroll = (event: Event) => {
      if (!(event.target instanceof Node && menu.current?.contains(event.target))) onClose(false);
    };
    document.addEventListener('mousedown', onPointerDown);
    document.addEventListener('scroll', onScroll, true);
    window.addEventListener('resize', onPlace);
    return () => {
      document.removeEventListener('mousedown', onPointerDown);
      document.removeEventListener('scroll', onScroll, true);
      window.removeEventListener('resize', onPlace);
    };
  }, [trigger, onClose, onPlace]);

  const onMenuKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const items = [...(menu.current?.querySelectorAll<HTMLElement>('[role="menuitem"]') ?? [])];
    const index = items.indexOf(document.activeElement as HTMLElement);
    const go = (next: number) => {
      event.preventDefault();
      items[(next + items.length) % items.length]?.focus();
    };
    if (event.key === 'ArrowDown') go(index + 1);
    else if (event.key === 'ArrowUp') go(index - 1);
    else if (event.key === 'Home') go(0);
    else if (event.key === 'End') go(items.length - 1);
    else if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      onClose(true);
    }
  };

  const iconSize = compact ? 11 : 14;
  const itemClass = `flex w-full items-center gap-2 px-3 py-2 text-left font-mono-ui uppercase tracking-wider hover:bg-cream-deep focus:bg-cream-deep focus:outline-none ${compact ? 'text-[11px]' : 'text-xs'}`;

  return createPortal(
    <div
      ref={menu}
      id={id}
      role="menu"
      aria-label={ariaLabel}
      className="dw-card dw-popover fixed py-1"
      style={{ top: placement.top, left: placement.left, width: MENU_WIDTH, zIndex: 120 }}
      onKeyDown={onMenuKeyDown}
    >
      <button
        type="button"
        role="menuitem"
        className={itemClass}
        onClick={() => {
          onClose(false);
          onEdit();
        }}
      >
        <Pencil size={iconSize} aria-hidden="true" />
        {editLabel}
      </button>
      <div role="separator" className="my-1 border-t border-line" />
      <button
        type="button"
        role="menuitem"
        className={`${itemClass} text-clay`}
        onClick={() => {
          onClose(false);
          if (trigger.current) onDelete(trigger.current);
        }}
      >
        <Trash2 size={iconSize} aria-hidden="true" />
        {deleteLabel}
      </button>
    </div>,
    document.body,
  );
}
