import { PushCard } from "./PushCard";
import { PrefsCards } from "./PrefsCards";

export function NotificationsSection() {
  return (
    <>
      <PushCard />
      <PrefsCards />
    </>
  );
}
