/** A neutral block of a figure's or chart's size while the rows load. */
export function Placeholder({ height, className = '' }: { height: number; className?: string }) {
  return <div aria-hidden="true" className={`dw-pulse w-full bg-cream-deep ${className}`} style={{ height }} />;
}
