import { CalendarCheck, ChevronLeft, ChevronRight } from "lucide-react";
import { stepPeriod, useNavigateCalendar } from "../../calendar/time";
import { useMediaQuery } from "../../design/ui/mediaQuery";
import { Button, IconButton } from "../../design/ui";
import { useShell, useShellPlace } from "./context";
import { periodNouns } from "./periods";

/** Previous, Today and Next for the current calendar location. */
export function DateNav() {
  const { today, weekStartsOn } = useShell();
  const { location } = useShellPlace();
  const navigateCalendar = useNavigateCalendar();
  const small = useMediaQuery("(min-width: 640px)");
  const noun = periodNouns[location.view];
  const step = (delta: number) => navigateCalendar(stepPeriod(location, delta, weekStartsOn));
  const goToday = () => navigateCalendar({ view: location.view, anchor: today });
  return (
    <nav aria-label="Dates" className="flex items-center gap-1">
      <IconButton icon={ChevronLeft} aria-label={`Previous ${noun}`} tooltip={`Previous ${noun}`} shortcut="←" onPress={() => step(-1)} />
      {small ? (
        <Button size="sm" onPress={goToday}>
          Today
        </Button>
      ) : (
        <IconButton icon={CalendarCheck} aria-label="Today" tooltip="Today" onPress={goToday} />
      )}
      <IconButton icon={ChevronRight} aria-label={`Next ${noun}`} tooltip={`Next ${noun}`} shortcut="→" onPress={() => step(1)} />
    </nav>
  );
}
