import { PlaceholderPage } from './PlaceholderPage';

export default function TimerPage() {
  return <PlaceholderPage titleKey="nav.timer" />;
}
