import { useState } from "react";
import { Bell, CalendarDays, Copy, LayoutGrid, List, Mail, Pencil, Plus, Search, Settings, Trash2, Users } from "lucide-react";
import {
  Avatar,
  Badge,
  Button,
  CalendarDot,
  Checkbox,
  Dialog,
  HuePicker,
  IconButton,
  Kbd,
  Menu,
  MenuItem,
  MenuSection,
  MenuTrigger,
  Modal,
  Popover,
  PopoverDialog,
  Segment,
  SegmentedControl,
  Select,
  SubmenuTrigger,
  Switch,
  Tab,
  TabList,
  TabPanel,
  Tabs,
  TextField,
  Tooltip,
  TooltipTrigger,
} from "../ui";
import { DialogTrigger } from "react-aria-components";
import { paletteHues, type PaletteHue } from "../tokens/palette";
import { Readout, Row, Section } from "./Section";

const calendars = [
  { id: "work", label: "Work", description: "Google", icon: CalendarDays },
  { id: "home", label: "Home", description: "Microsoft", icon: CalendarDays },
  { id: "team", label: "Team", description: "Zoho", icon: Users },
  { id: "archive", label: "Archive", isDisabled: true },
];

export function ButtonsSection() {
  const [presses, setPresses] = useState(0);
  const [pending, setPending] = useState(false);
  return (
    <Section id="buttons" title="Buttons">
      <Row label="Variants">
        <Button variant="primary" icon={Plus} onPress={() => setPresses((n) => n + 1)}>
          New event
        </Button>
        <Button onPress={() => setPresses((n) => n + 1)}>Secondary</Button>
        <Button variant="ghost" icon={Pencil}>
          Ghost
        </Button>
        <Button variant="danger" icon={Trash2}>
          Delete
        </Button>
        <Button variant="link">Link button</Button>
        <Readout id="button-presses">Pressed {presses} times</Readout>
      </Row>
      <Row label="Sizes">
        <Button size="sm">Small</Button>
        <Button size="md">Medium</Button>
        <Button size="lg" iconEnd={Mail}>
          Large
        </Button>
        <Button
          variant="primary"
          isPending={pending}
          onPress={() => {
            setPending(true);
            setTimeout(() => setPending(false), 1500);
          }}
        >
          Save
        </Button>
        <Button isDisabled>Disabled</Button>
      </Row>
      <Row label="Icon buttons">
        <IconButton icon={Search} aria-label="Search" tooltip="Search events" shortcut="/" />
        <IconButton icon={Settings} aria-label="Settings" shortcut="," />
        <IconButton icon={Bell} aria-label="Notifications" variant="secondary" size="sm" />
        <IconButton icon={Copy} aria-label="Duplicate" variant="primary" size="lg" />
      </Row>
    </Section>
  );
}

export function TogglesSection() {
  const [agree, setAgree] = useState(false);
  const [sync, setSync] = useState(true);
  return (
    <Section id="toggles" title="Checkbox and switch">
      <Row>
        <Checkbox isSelected={agree} onChange={setAgree}>
          Show declined events
        </Checkbox>
        <Checkbox isIndeterminate>Some calendars</Checkbox>
        <Checkbox isInvalid>Needs a choice</Checkbox>
        <Checkbox isDisabled>Disabled</Checkbox>
        <Readout id="checkbox-value">{agree ? "checked" : "unchecked"}</Readout>
      </Row>
      <Row>
        <Switch isSelected={sync} onChange={setSync}>
          Sync in the background
        </Switch>
        <Switch size="sm" defaultSelected>
          Small switch
        </Switch>
        <Switch isDisabled>Disabled</Switch>
        <Readout id="switch-value">{sync ? "on" : "off"}</Readout>
      </Row>
    </Section>
  );
}

export function SegmentsAndTabsSection() {
  const [view, setView] = useState("week");
  const [tab, setTab] = useState("general");
  return (
    <Section id="segments" title="Segmented control and tabs">
      <Row>
        <SegmentedControl
          aria-label="Calendar view"
          selectedKeys={[view]}
          onSelectionChange={(keys) => setView(String([...keys][0] ?? view))}
        >
          <Segment id="day">Day</Segment>
          <Segment id="week" shortcut="W">
            Week
          </Segment>
          <Segment id="month" icon={LayoutGrid}>
            Month
          </Segment>
          <Segment id="agenda" icon={List}>
            Agenda
          </Segment>
        </SegmentedControl>
        <SegmentedControl aria-label="Small segments" size="sm" defaultSelectedKeys={["a"]}>
          <Segment id="a">One</Segment>
          <Segment id="b">Two</Segment>
        </SegmentedControl>
        <Readout id="segment-value">{view}</Readout>
      </Row>
      <Tabs selectedKey={tab} onSelectionChange={(key) => setTab(String(key))}>
        <TabList aria-label="Settings sections">
          <Tab id="general">General</Tab>
          <Tab id="calendars" icon={CalendarDays}>
            Calendars
          </Tab>
          <Tab id="people" icon={Users}>
            People
          </Tab>
        </TabList>
        <TabPanel id="general" className="text-sm text-fg-muted">
          General settings panel.
        </TabPanel>
        <TabPanel id="calendars" className="text-sm text-fg-muted">
          Calendars panel.
        </TabPanel>
        <TabPanel id="people" className="text-sm text-fg-muted">
          People panel.
        </TabPanel>
      </Tabs>
      <Readout id="tab-value">{tab}</Readout>
      <Tabs variant="pill" defaultSelectedKey="upcoming">
        <TabList aria-label="Inbox filter">
          <Tab id="upcoming">Upcoming</Tab>
          <Tab id="past">Past</Tab>
        </TabList>
        <TabPanel id="upcoming" className="text-sm text-fg-muted">
          Upcoming proposals.
        </TabPanel>
        <TabPanel id="past" className="text-sm text-fg-muted">
          Past proposals.
        </TabPanel>
      </Tabs>
    </Section>
  );
}

export function InputsSection() {
  const [calendar, setCalendar] = useState<string>("work");
  const [text, setText] = useState("");
  return (
    <Section id="inputs" title="Select and text field">
      <div className="grid gap-4 sm:grid-cols-2">
        <Select
          label="Calendar"
          items={calendars}
          selectedKey={calendar}
          onSelectionChange={(key) => setCalendar(String(key))}
          description="Where new events go"
        />
        <Select label="Empty select" items={calendars} placeholder="Choose a calendar" size="sm" />
        <TextField label="Search" icon={Search} placeholder="Find events" value={text} onChange={setText} suffix={<Kbd>/</Kbd>} />
        <TextField label="Title" errorMessage="A title is required." isInvalid placeholder="Untitled" />
      </div>
      <Row>
        <span className="text-xs text-fg-subtle">Inline:</span>
        <Select aria-label="Inline calendar" variant="inline" items={calendars} defaultSelectedKey="home" />
        <Readout id="select-value">{calendar}</Readout>
        <Readout id="text-value">{text}</Readout>
      </Row>
    </Section>
  );
}

export function OverlaysSection() {
  const [menuChoice, setMenuChoice] = useState("none");
  const [confirmed, setConfirmed] = useState(0);
  return (
    <Section id="overlays" title="Menu, popover, dialog and tooltip">
      <Row>
        <MenuTrigger>
          <Button>Event actions</Button>
          <Menu onAction={(key) => setMenuChoice(String(key))}>
            <MenuSection title="Edit">
              <MenuItem id="edit" icon={Pencil} shortcut="E">
                Edit
              </MenuItem>
              <MenuItem id="duplicate" icon={Copy} shortcut="D">
                Duplicate
              </MenuItem>
              <SubmenuTrigger>
                <MenuItem id="move">Move to</MenuItem>
                <Menu placement="end top" onAction={(key) => setMenuChoice(String(key))}>
                  <MenuItem id="move-work">Work</MenuItem>
                  <MenuItem id="move-home">Home</MenuItem>
                </Menu>
              </SubmenuTrigger>
            </MenuSection>
            <MenuSection title="Danger zone">
              <MenuItem id="delete" icon={Trash2} isDanger>
                Delete
              </MenuItem>
            </MenuSection>
          </Menu>
        </MenuTrigger>
        <Readout id="menu-value">{menuChoice}</Readout>

        <DialogTrigger>
          <Button>Details</Button>
          <Popover showArrow placement="bottom">
            <PopoverDialog aria-label="Event details">
              <p className="text-sm font-medium">Design review</p>
              <p className="text-xs text-fg-muted">Mon, Sep 28 · 1:00 – 2:00 PM</p>
            </PopoverDialog>
          </Popover>
        </DialogTrigger>

        <DialogTrigger>
          <Button variant="primary">Open dialog</Button>
          <Modal size="sm">
            <Dialog
              title="Delete this event?"
              description="Guests get a cancellation."
              footer={(close) => (
                <>
                  <Button onPress={close}>Cancel</Button>
                  <Button
                    variant="danger"
                    onPress={() => {
                      setConfirmed((n) => n + 1);
                      close();
                    }}
                  >
                    Delete
                  </Button>
                </>
              )}
            >
              <p className="text-sm">The event is removed from every calendar it is on.</p>
            </Dialog>
          </Modal>
        </DialogTrigger>
        <Readout id="dialog-value">Confirmed {confirmed}</Readout>

        <TooltipTrigger>
          <Button variant="ghost">Hover or focus me</Button>
          <Tooltip shortcut="?">Keyboard shortcuts</Tooltip>
        </TooltipTrigger>
      </Row>
    </Section>
  );
}

export function IdentitySection() {
  const [hue, setHue] = useState<PaletteHue>("blue");
  return (
    <Section id="identity" title="Badges, avatars, dots and hues">
      <Row label="Badges">
        {(["neutral", "accent", "success", "warn", "danger", "info", "outline"] as const).map((variant) => (
          <Badge key={variant} variant={variant} dot={variant === "success"}>
            {variant}
          </Badge>
        ))}
        <Badge size="sm" variant="accent" icon={Bell}>
          3 new
        </Badge>
      </Row>
      <Row label="Avatars">
        <Avatar name="Ada Lovelace" size="xs" hue="rose" />
        <Avatar name="Grace Brewster Hopper" size="sm" hue="green" />
        <Avatar name="Émile Zola" size="md" hue="blue" />
        <Avatar name="Ōtomo Katsuhiro" size="lg" hue="violet" />
        <Avatar name="Zoë de la Cruz" size="xl" hue="amber" />
        <Avatar name="Decorative" decorative hue="teal" />
      </Row>
      <Row label="Dots">
        {paletteHues.slice(0, 6).map((h) => (
          <CalendarDot key={h} hue={h} label={`${h} calendar`} />
        ))}
        {paletteHues.slice(6).map((h) => (
          <CalendarDot key={h} hue={h} variant="stripe" size="lg" />
        ))}
      </Row>
      <Row label="Hue">
        <HuePicker aria-label="Calendar colour" value={hue} onChange={(v) => setHue(v as PaletteHue)} />
        <Readout id="hue-value">{hue}</Readout>
      </Row>
    </Section>
  );
}
