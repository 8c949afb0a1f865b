/** The view of the host's mini timer window. */
export default function MiniTimerView() {
  return <div className="mini-timer-view" data-view="mini-timer" />;
}
