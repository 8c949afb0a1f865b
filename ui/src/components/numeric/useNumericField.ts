import { useCallback, useMemo, useState } from 'react';
import { checkWholeNumber, type NumericBounds, type NumericProblem, type WholeNumberCheck } from './wholeNumber';

export interface NumericFieldState {
  text: string;
  problem: NumericProblem | null;
  /** The field's text as a number, or why it is refused; shows nothing. */
  current: () => WholeNumberCheck;
  /** Checks the text and shows the problem, if any; answers the number or null. */
  check: () => number | null;
  /** Shows a problem the form found (for example a total of 0). */
  setProblem: (problem: NumericProblem | null) => void;
  /** Props for `NumericField`: editing clears the message, Escape puts the initial text back. */
  props: {
    value: string;
    initialValue: string;
    problem: NumericProblem | null;
    onChange: (text: string) => void;
  };
}

/** The text and the shown message of one whole-number field with its bounds. */
export function useNumericField(initialValue: string, bounds: NumericBounds = {}): NumericFieldState {
  const { min, max } = bounds;
  const [text, setText] = useState(initialValue);
  const [problem, setProblem] = useState<NumericProblem | null>(null);

  const onChange = useCallback((next: string) => {
    setText(next);
    setProblem(null);
  }, []);
  const current = useCallback(() => checkWholeNumber(text, { min, max }), [text, min, max]);
  const check = useCallback(() => {
    const result = current();
    setProblem(result.problem);
    return result.value;
  }, [current]);

  return useMemo(
    () => ({
      text,
      problem,
      current,
      check,
      setProblem,
      props: { value: text, initialValue, problem, onChange },
    }),
    [text, problem, current, check, initialValue, onChange],
  );
}
