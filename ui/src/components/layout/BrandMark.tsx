/** The brand mark: the accent square with three rings. */
export function BrandMark({ size = 28 }: { size?: number }) {
  return (
    <svg width={size} height={size} viewBox="0 0 32 32" aria-hidden="true" className="shrink-0">
      <rect width="32" height="32" rx="5" style={{ fill: 'var(--accent)' }} />
      {[9, 5.4, 1.8].map((r) => (
        <circle
          key={r}
          cx="16"
          cy="16"
          r={r}
          fill="none"
          strokeWidth="2.4"
          strokeLinecap="round"
          style={{ stroke: 'var(--action-primary-text)' }}
        />
      ))}
    </svg>
  );
}
