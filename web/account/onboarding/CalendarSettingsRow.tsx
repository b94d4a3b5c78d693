import { DialogTrigger } from "react-aria-components";
import type { CalendarItem } from "@pellory/contract";
import { hueToHex } from "../../design/tokens/colour";
import { isPaletteHue, type PaletteHue } from "../../design/tokens/palette";
import { Badge } from "../../design/ui/Badge";
import { Button } from "../../design/ui/Button";
import { CalendarDot } from "../../design/ui/CalendarDot";
import { HuePicker } from "../../design/ui/HuePicker";
import { Popover, PopoverDialog } from "../../design/ui/Popover";
import { Switch } from "../../design/ui/Switch";

export type CalendarPatch = { color: string } | { isDefault: true } | { syncEnabled: boolean };

export interface CalendarSettingsRowProps {
  calendar: CalendarItem;
  hue: PaletteHue;
  onUpdate: (patch: CalendarPatch) => void;
}

/** One calendar: its colour, name, default mark and whether it syncs. */
export function CalendarSettingsRow({ calendar, hue, onUpdate }: CalendarSettingsRowProps) {
  const { name } = calendar;
  return (
    <div className="flex items-center gap-3 py-2" data-testid={`calendar-row-${calendar.id}`}>
      <DialogTrigger>
        <Button variant="ghost" size="sm" aria-label={`Colour of ${name}: ${hue}`}>
          <CalendarDot hue={hue} />
        </Button>
        <Popover placement="bottom start">
          <PopoverDialog aria-label={`Colour of ${name}`}>
            {({ close }) => (
              <HuePicker
                aria-label={`Colour of ${name}`}
                value={hue}
                onChange={(value) => {
                  if (!isPaletteHue(value)) return;
                  onUpdate({ color: hueToHex(value) });
                  close();
                }}
              />
            )}
          </PopoverDialog>
        </Popover>
      </DialogTrigger>
      <span className="min-w-0 flex-1 truncate text-sm">{name}</span>
      {calendar.isDefault ? (
        <Badge variant="accent">Default</Badge>
      ) : calendar.capabilities.writable ? (
        <Button size="sm" variant="ghost" onPress={() => onUpdate({ isDefault: true })}>
          Make default
        </Button>
      ) : null}
      <Switch aria-label={`Show ${name} in Pellory`} isSelected={calendar.syncEnabled} onChange={(syncEnabled) => onUpdate({ syncEnabled })} />
    </div>
  );
}
