import { useId, type ReactNode } from "react";
import { Lock } from "lucide-react";
import type { GrantPolicy } from "@pellory/contract";
import { Badge, Button, CalendarDot, Checkbox, Segment, SegmentedControl, Select } from "../../design/ui";
import { useMediaQuery } from "../../design/ui/mediaQuery";
import {
  createDisabledReason, defaultRow, deleteLevel, disabledReason, editLevel, effectivePolicy, inheritsDefault, setDeleteLevel,
  setEditLevel, setVisibility, visibilityLevels, type GrantMatrix, type Level, type MatrixRow, type ReasonField,
} from "../policy";
import { RowFilters } from "./FiltersPopover";
import type { RowFacts } from "./rows";

export interface GrantMatrixViewProps {
  matrix: GrantMatrix;
  factsOf: (row: MatrixRow) => RowFacts;
  firstName: string;
  onEdit: (key: string, edit: (policy: GrantPolicy, row: MatrixRow) => GrantPolicy) => void;
  onReset: (key: string) => void;
}

const levels: { id: Level; label: string; description: string }[] = [
  { id: "none", label: "None", description: "No events" },
  { id: "own", label: "Own", description: "Only events they created" },
  { id: "all", label: "All", description: "Every event" },
];
const visibilityItems = visibilityLevels.map((v) => ({ id: v.value, label: v.label, description: v.description }));

interface RowModel {
  row: MatrixRow;
  policy: GrantPolicy;
  facts: RowFacts;
  inherits: boolean;
  canUseDefault: boolean;
  note: string;
  reason: (field: ReasonField) => string | null;
}

function rowModel(matrix: GrantMatrix, row: MatrixRow, facts: RowFacts): RowModel {
  const policy = effectivePolicy(matrix, row);
  const inherits = inheritsDefault(row);
  const reason = (field: ReasonField) => disabledReason(field, policy, facts.calendar);
  const create = createDisabledReason(policy, facts.calendar);
  const invite = reason("invite");
  const parts = [inherits ? "Uses the default row below." : null, create, invite !== create ? invite : null];
  return {
    row, policy, facts, inherits, reason,
    canUseDefault: row.calendarId !== null && row.own !== null && row.grant === null && defaultRow(matrix).own !== null,
    note: parts.filter((p): p is string => p !== null).join(" "),
  };
}

interface Gate {
  "aria-describedby"?: string;
  isDisabled: boolean;
}

function rowControls({ model, onEdit, noteId }: { model: RowModel; onEdit: GrantMatrixViewProps["onEdit"]; noteId: string }) {
  const { policy, facts, row, reason } = model;
  const edit = (fn: (p: GrantPolicy, r: MatrixRow) => GrantPolicy) => onEdit(row.key, fn);
  const label = facts.label;
  // A disabled control shows its reason as a tooltip and points at the row note.
  const gated = (field: ReasonField, render: (gate: Gate) => ReactNode) => {
    const why = reason(field);
    return (
      <span title={why ?? undefined} className="inline-flex">
        {render(why ? { "aria-describedby": noteId, isDisabled: true } : { isDisabled: false })}
      </span>
    );
  };
  const level = (field: "edit" | "delete", value: Level, set: (p: GrantPolicy, l: Level) => GrantPolicy) =>
    gated(field, (gate) => (
      <Select aria-label={`${label}: ${field}`} {...gate} items={levels} selectedKey={value} onSelectionChange={(key) => edit((p) => set(p, key as Level))} />
    ));
  const flag = (field: "create" | "invite", name: string, key: "canCreate" | "canInvite") =>
    gated(field, (gate) => (
      <Checkbox aria-label={`${label}: ${name}`} {...gate} isSelected={!gate.isDisabled && policy[key]} onChange={(on) => edit((p) => ({ ...p, [key]: on }))} />
    ));
  return {
    visibility: (
      <Select
        aria-label={`${label}: visibility`}
        items={visibilityItems}
        selectedKey={policy.visibility}
        onSelectionChange={(key) => edit((p, r) => setVisibility(p, key as GrantPolicy["visibility"], r.memory))}
      />
    ),
    create: flag("create", "create events", "canCreate"),
    edit: level("edit", editLevel(policy), setEditLevel),
    delete: level("delete", deleteLevel(policy), setDeleteLevel),
    invite: flag("invite", "invite guests", "canInvite"),
    mode: gated("mode", (gate) => (
      <SegmentedControl size="sm" aria-label={`${label}: changes`} {...gate} selectedKeys={[policy.mode]}
        onSelectionChange={(keys) => {
          const mode = [...keys][0];
          if (mode === "direct" || mode === "propose") edit((p) => ({ ...p, mode }));
        }}>
        <Segment id="direct">Direct</Segment>
        <Segment id="propose">Propose</Segment>
      </SegmentedControl>
    )),
    filters: <RowFilters policy={policy} facts={facts} onChange={(fn) => edit((p) => fn(p))} />,
  };
}

function RowLabel({ model, onReset, noteId }: { model: RowModel; onReset: (key: string) => void; noteId: string }) {
  const { facts, row } = model;
  return (
    <div className="flex min-w-0 flex-col gap-1">
      <div className="flex flex-wrap items-center gap-1.5">
        {facts.hue ? <CalendarDot hue={facts.hue} /> : null}
        <span className={row.calendarId === null ? "italic" : "font-medium"}>{facts.label}</span>
        {facts.calendar && !facts.calendar.writable ? (
          <span role="img" aria-label="Read-only at the provider" title="Read-only at the provider" className="text-fg-subtle"><Lock size={12} aria-hidden /></span>
        ) : null}
        {model.inherits ? <Badge size="sm">Default</Badge> : null}
        {model.canUseDefault ? (
          <Button size="sm" variant="link" aria-label={`${facts.label}: use the default row again`} onPress={() => onReset(row.key)}>Use default</Button>
        ) : null}
      </div>
      {model.note ? <p id={noteId} className="text-xs text-fg-muted">{model.note}</p> : null}
    </div>
  );
}

function TableRow({ model, props }: { model: RowModel; props: GrantMatrixViewProps }) {
  const noteId = useId();
  const c = rowControls({ model, onEdit: props.onEdit, noteId });
  const shaded = model.row.calendarId === null ? "bg-surface-sunken" : "";
  return (
    <tr className={`border-t border-border align-top ${shaded}`}>
      <th scope="row" className="px-2 py-2 text-left font-normal"><RowLabel model={model} onReset={props.onReset} noteId={noteId} /></th>
      <td className="px-2 py-2">{c.visibility}</td>
      <td className="px-2 py-2 text-center">{c.create}</td>
      <td className="px-2 py-2">{c.edit}</td>
      <td className="px-2 py-2">{c.delete}</td>
      <td className="px-2 py-2 text-center">{c.invite}</td>
      <td className="px-2 py-2">{c.mode}</td>
      <td className="px-2 py-2">{c.filters}</td>
    </tr>
  );
}

function Labelled({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="flex flex-col gap-1">
      <span aria-hidden className="text-xs font-medium text-fg-muted">{label}</span>
      {children}
    </div>
  );
}

function CardRow({ model, props }: { model: RowModel; props: GrantMatrixViewProps }) {
  const noteId = useId();
  const c = rowControls({ model, onEdit: props.onEdit, noteId });
  const shaded = model.row.calendarId === null ? "bg-surface-sunken" : "bg-surface-1";
  return (
    <li className={`flex flex-col gap-3 rounded-panel border border-border p-3 ${shaded}`}>
      <RowLabel model={model} onReset={props.onReset} noteId={noteId} />
      <div className="grid grid-cols-2 gap-3">
        <Labelled label="Visibility">{c.visibility}</Labelled>
        <Labelled label="Edit">{c.edit}</Labelled>
        <Labelled label="Delete">{c.delete}</Labelled>
        <Labelled label="Changes">{c.mode}</Labelled>
      </div>
      <div className="flex gap-4">
        <Labelled label="Create">{c.create}</Labelled>
        <Labelled label="Invite guests">{c.invite}</Labelled>
      </div>
      <Labelled label="Filters">{c.filters}</Labelled>
    </li>
  );
}

export function GrantMatrixView(props: GrantMatrixViewProps) {
  const wide = useMediaQuery("(min-width: 768px)");
  const models = props.matrix.map((row) => rowModel(props.matrix, row, props.factsOf(row)));
  if (!wide) {
    return (
      <ul aria-label={`What ${props.firstName} can do on each calendar`} className="flex flex-col gap-2">
        {models.map((m) => <CardRow key={m.row.key} model={m} props={props} />)}
      </ul>
    );
  }
  return (
    <table className="w-full border-collapse text-sm">
      <caption className="sr-only">{`What ${props.firstName} can do on each calendar`}</caption>
      <thead>
        <tr className="text-left text-xs text-fg-muted">
          {["Calendar", "Visibility", "Create", "Edit", "Delete", "Invite", "Mode", "Filters"].map((h) => (
            <th key={h} scope="col" className={`px-2 py-1 font-medium ${h === "Create" || h === "Invite" ? "text-center" : ""}`}>{h}</th>
          ))}
        </tr>
      </thead>
      <tbody>
        {models.map((m) => <TableRow key={m.row.key} model={m} props={props} />)}
      </tbody>
    </table>
  );
}
