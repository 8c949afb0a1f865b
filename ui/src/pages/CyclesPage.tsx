import { PlaceholderPage } from './PlaceholderPage';

export default function CyclesPage() {
  return <PlaceholderPage titleKey="nav.studyCycles" />;
}
