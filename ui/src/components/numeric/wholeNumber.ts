/** Bounds of a whole-number field; either may be absent. */
export interface NumericBounds {
  min?: number;
  max?: number;
}

/** Why a field's text is refused: the message key and the values it is filled with. */
export interface NumericProblem {
  key:
    | 'numericInput.required'
    | 'numericInput.invalid'
    | 'numericInput.range'
    | 'numericInput.minimum'
    | 'numericInput.maximum';
  values?: { min?: number; max?: number };
}

export type WholeNumberCheck = { value: number; problem: null } | { value: null; problem: NumericProblem };

// An optional minus sign lets "-5" get the bounds message rather than "numbers only".
const WHOLE_NUMBER = /^-?\d+$/;

/** The one rule of every numeric text field: a whole number, inside the field's bounds. */
export function checkWholeNumber(text: string, { min, max }: NumericBounds = {}): WholeNumberCheck {
  const trimmed = text.trim();
  if (trimmed === '') return { value: null, problem: { key: 'numericInput.required' } };
  if (!WHOLE_NUMBER.test(trimmed)) return { value: null, problem: { key: 'numericInput.invalid' } };
  const value = Number(trimmed);
  const tooLow = min !== undefined && value < min;
  const tooHigh = max !== undefined && value > max;
  if (!tooLow && !tooHigh) {
    // Past 2^53 the number read is no longer the number typed.
    if (!Number.isSafeInteger(value)) return { value: null, problem: { key: 'numericInput.invalid' } };
    return { value: value === 0 ? 0 : value, problem: null };
  }
  if (min !== undefined && max !== undefined) {
    return { value: null, problem: { key: 'numericInput.range', values: { min, max } } };
  }
  if (tooLow) return { value: null, problem: { key: 'numericInput.minimum', values: { min } } };
  return { value: null, problem: { key: 'numericInput.maximum', values: { max } } };
}

/** The problem as the user reads it. */
export function numericMessage(
  problem: NumericProblem,
  t: (key: string, values?: Record<string, string | number>) => string,
): string {
  return t(problem.key, problem.values);
}
