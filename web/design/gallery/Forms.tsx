import { useMemo, useState } from "react";
import { DateField, GuestsField, NotesField, TimeField, TimeZoneField } from "../ui";
import { Readout, Section } from "./Section";

function zones(): string[] {
  try {
    const list = Intl.supportedValuesOf("timeZone");
    if (list.length > 0) return list;
  } catch {
    // Older engines: fall through to a small list.
  }
  return ["UTC", "America/Chicago", "America/New_York", "Europe/London"];
}

export function FormsSection() {
  const zoneList = useMemo(zones, []);
  const [date, setDate] = useState("2026-09-28");
  const [time, setTime] = useState("09:30");
  const [zone, setZone] = useState("Europe/London");
  const [notes, setNotes] = useState("");
  const [guests, setGuests] = useState<string[]>(["ada@example.com"]);
  return (
    <Section id="forms" title="Form fields">
      <div className="grid gap-4 sm:grid-cols-3">
        <DateField label="Date" value={date} onChange={setDate} weekStartsOn={1} />
        <TimeField label="Start" value={time} onChange={setTime} />
        <TimeZoneField value={zone} onChange={setZone} zones={zoneList} />
      </div>
      <div className="grid gap-4 sm:grid-cols-2">
        <NotesField label="Notes" value={notes} onChange={setNotes} placeholder="Agenda, links, anything" />
        <GuestsField value={guests} onChange={setGuests} note="Guests get an invitation by e-mail." />
      </div>
      <div className="flex flex-wrap gap-3">
        <Readout id="date-value">{date}</Readout>
        <Readout id="time-value">{time}</Readout>
        <Readout id="zone-value">{zone}</Readout>
        <Readout id="guests-value">{guests.join(", ")}</Readout>
      </div>
    </Section>
  );
}
