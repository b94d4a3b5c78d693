import { DialogTrigger, Heading } from "react-aria-components";
import type { GrantPolicy } from "@pellory/contract";
import { Button, Checkbox, Popover, PopoverDialog } from "../../design/ui";
import { disabledReason, hasFilters, type CalendarFacts } from "../policy";
import { filterSummary, type RowFacts } from "./rows";
import { TermList } from "./TermList";

export interface RowFiltersProps {
  policy: GrantPolicy;
  facts: RowFacts;
  onChange: (edit: (policy: GrantPolicy) => GrantPolicy) => void;
}

export function FilterChips({ policy }: { policy: GrantPolicy }) {
  const chips = filterSummary(policy);
  if (chips.length === 0) return null;
  return (
    <ul className="flex flex-wrap gap-1">
      {chips.map((chip) => (
        <li key={chip} className="rounded-pill bg-surface-active px-2 py-0.5 text-xs text-fg-muted">{chip}</li>
      ))}
    </ul>
  );
}

/** The row's filter chips and the popover that edits them. */
export function RowFilters({ policy, facts, onChange }: RowFiltersProps) {
  const calendar: CalendarFacts | null = facts.calendar;
  const reason = disabledReason("filters", policy, calendar);
  const approvalReason = disabledReason("inviteApproval", policy, calendar);
  const editing = hasFilters(policy);
  return (
    <div className="flex flex-col items-start gap-1">
      <FilterChips policy={policy} />
      <span title={reason ?? undefined}>
        <DialogTrigger>
          <Button size="sm" variant="ghost" isDisabled={reason !== null} aria-label={`${facts.label}: ${editing ? "edit" : "add"} filters`}>
            {editing ? "Edit" : "Add"}
          </Button>
          <Popover placement="bottom end" className="w-[22rem] max-w-[calc(100vw-2rem)]">
            <PopoverDialog aria-label={`Filters for ${facts.label}`} className="flex flex-col gap-3">
              <Heading slot="title" className="text-sm font-semibold">{`Filters for ${facts.label}`}</Heading>
              <p className="text-sm text-fg-muted">Matching events show as busy blocks for them, even at Full visibility, and can't be changed.</p>
              <Checkbox isSelected={policy.hidePrivate} onChange={(hidePrivate) => onChange((p) => ({ ...p, hidePrivate }))}>
                Hide private and confidential events
              </Checkbox>
              <TermList
                label="Hide events mentioning"
                hint="Matched in the title, description or location, ignoring case."
                terms={policy.hideKeywords}
                onChange={(hideKeywords) => onChange((p) => ({ ...p, hideKeywords }))}
              />
              <TermList
                label="Hide events in categories"
                hint={facts.supportsCategories ? "Exact category names, ignoring case." : "Only Microsoft calendars have categories; this calendar has none to match."}
                terms={policy.hideCategories}
                onChange={(hideCategories) => onChange((p) => ({ ...p, hideCategories }))}
              />
              <div className="flex flex-col gap-1">
                <Checkbox
                  isSelected={policy.requiresApprovalForInvites}
                  isDisabled={approvalReason !== null}
                  onChange={(requiresApprovalForInvites) => onChange((p) => ({ ...p, requiresApprovalForInvites }))}
                >
                  Ask me before they invite guests
                </Checkbox>
                {approvalReason ? <p className="text-xs text-fg-muted">{approvalReason}</p> : null}
              </div>
            </PopoverDialog>
          </Popover>
        </DialogTrigger>
      </span>
    </div>
  );
}
