/** A row of buttons of which exactly one is pressed: the current choice. */
export function ChoiceGroup<T extends string>({
  labelledBy,
  choices,
  current,
  onChoose,
}: {
  labelledBy: string;
  choices: readonly { value: T; label: string }[];
  current: T;
  onChoose: (value: T) => void;
}) {
  return (
    <div role="group" aria-labelledby={labelledBy} className="grid grid-cols-1 gap-2 sm:grid-cols-3">
      {choices.map((choice) => (
        <button
          key={choice.value}
          type="button"
          aria-pressed={choice.value === current}
          onClick={() => onChoose(choice.value)}
          className={`dw-button dw-button-sm ${choice.value === current ? 'dw-button-primary' : 'dw-button-secondary'}`}
        >
          {choice.label}
        </button>
      ))}
    </div>
  );
}
