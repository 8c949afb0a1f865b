import { useId, type KeyboardEvent } from 'react';
import { useTranslation } from '../../contexts/LanguageContext';
import { numericMessage, type NumericProblem } from './wholeNumber';

export interface NumericFieldProps {
  value: string;
  onChange: (text: string) => void;
  /** The text Escape puts back. */
  initialValue: string;
  /** The message shown under the field. */
  problem: NumericProblem | null;
  /** A visible label; without one, give `ariaLabel`. */
  label?: string;
  ariaLabel?: string;
  /** A short unit after the field ("min"). */
  unit?: string;
  placeholder?: string;
  disabled?: boolean;
  /** Enter in the field, for forms that save on Enter. */
  onEnter?: () => void;
  className?: string;
}

/** A plain text field for a whole number, with its message under it. */
export function NumericField({
  value,
  onChange,
  initialValue,
  problem,
  label,
  ariaLabel,
  unit,
  placeholder,
  disabled = false,
  onEnter,
  className = '',
}: NumericFieldProps) {
  const t = useTranslation();
  const id = useId();
  const messageId = `${id}-message`;

  function onKeyDown(event: KeyboardEvent<HTMLInputElement>) {
    if (event.key === 'Escape' && value !== initialValue) {
      // Restores the field only; the dialog around it stays open.
      event.preventDefault();
      event.stopPropagation();
      onChange(initialValue);
    } else if (event.key === 'Enter' && onEnter) {
      event.preventDefault();
      onEnter();
    }
  }

  return (
    <div className={`flex flex-col gap-1 ${className}`}>
      {label && (
        <label htmlFor={id} className="dw-label-meta text-espresso-soft">
          {label}
        </label>
      )}
      <div className="flex items-center gap-2">
        <input
          id={id}
          className="dw-input font-mono-ui"
          type="text"
          inputMode="numeric"
          autoComplete="off"
          value={value}
          placeholder={placeholder}
          disabled={disabled}
          aria-label={label ? undefined : ariaLabel}
          aria-invalid={problem ? true : undefined}
          aria-describedby={problem ? messageId : undefined}
          onChange={(event) => onChange(event.target.value)}
          onKeyDown={onKeyDown}
        />
        {unit && <span className="dw-label-meta text-espresso-faint">{unit}</span>}
      </div>
      {problem && (
        <p id={messageId} role="alert" className="text-xs text-clay">
          {numericMessage(problem, t)}
        </p>
      )}
    </div>
  );
}
