import { ChevronDown } from "lucide-react";
import type { Key } from "react-aria-components";
import { isViewId, switchView, useNavigateCalendar, viewIds, viewInfo, type ViewId } from "../../calendar/time";
import { useMediaQuery } from "../../design/ui/mediaQuery";
import { Button, Menu, MenuItem, MenuTrigger, Segment, SegmentedControl } from "../../design/ui";
import { useShell, useShellPlace } from "./context";

/** The five calendar views: a toggle group on wide windows, a menu below that. */
export function ViewSwitcher() {
  const { today } = useShell();
  const { location, onCalendar } = useShellPlace();
  const navigateCalendar = useNavigateCalendar();
  const wide = useMediaQuery("(min-width: 1280px)");
  const small = useMediaQuery("(min-width: 640px)");
  const choose = (view: ViewId) => navigateCalendar(switchView(location, view, today));
  const selected = onCalendar ? location.view : null;

  if (wide) {
    return (
      <SegmentedControl
        aria-label="View"
        size="sm"
        selectedKeys={selected ? [selected] : []}
        onSelectionChange={(keys) => {
          const [key] = [...keys];
          if (isViewId(key)) choose(key);
        }}
      >
        {viewIds.map((view) => (
          <Segment key={view} id={view} {...(viewInfo[view].key ? { shortcut: viewInfo[view].key } : {})}>
            {viewInfo[view].label}
          </Segment>
        ))}
      </SegmentedControl>
    );
  }

  const info = viewInfo[location.view];
  return (
    <MenuTrigger>
      <Button size="sm" iconEnd={ChevronDown} aria-label={`View: ${info.label}`}>
        {small ? info.label : info.short}
      </Button>
      <Menu
        placement="bottom end"
        selectionMode="single"
        selectedKeys={selected ? [selected] : []}
        onAction={(key: Key) => {
          if (isViewId(key)) choose(key);
        }}
      >
        {viewIds.map((view) => (
          <MenuItem key={view} id={view} {...(viewInfo[view].key ? { shortcut: viewInfo[view].key } : {})}>
            {viewInfo[view].label}
          </MenuItem>
        ))}
      </Menu>
    </MenuTrigger>
  );
}
