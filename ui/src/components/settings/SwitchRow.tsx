export interface SwitchRowProps {
  label: string;
  description?: string;
  checked: boolean;
  onChange: (next: boolean) => void;
  disabled?: boolean;
  /** Refuses presses while a change is on its way, without taking the keyboard focus away. */
  busy?: boolean;
}

/** A settings switch: the whole row toggles, and it shows "[X]" when on and "[ ]" when off. */
export function SwitchRow({ label, description, checked, onChange, disabled = false, busy = false }: SwitchRowProps) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={checked}
      disabled={disabled}
      aria-disabled={busy || undefined}
      onClick={() => {
        if (!busy) onChange(!checked);
      }}
      className={
        'dw-control flex w-full items-start justify-between gap-3 bg-cream-deep px-3 py-2 text-left ' +
        'hover:border-matcha disabled:opacity-60 aria-disabled:opacity-60'
      }
    >
      <span className="flex flex-col gap-1">
        <span className="text-sm font-semibold text-espresso">{label}</span>
        {description && <span className="text-xs text-espresso-soft">{description}</span>}
      </span>
      <span
        aria-hidden="true"
        className={`shrink-0 font-mono-ui text-sm whitespace-pre ${checked ? 'text-matcha' : 'text-espresso-faint'}`}
      >
        {checked ? '[X]' : '[ ]'}
      </span>
    </button>
  );
}
