import { PlaceholderPage } from './PlaceholderPage';

export default function DailyPlannerPage() {
  return <PlaceholderPage titleKey="nav.dailyPlanner" />;
}
