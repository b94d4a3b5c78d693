import { useEffect, useMemo, useRef, useState } from "react";
import { useNavigate } from "@tanstack/react-router";
import type { CalendarItem, Connection, DelegationView, Grant, GrantPolicy, User } from "@pellory/contract";
import { isConflictError } from "../../data/api/errors";
import { useUpdateDelegation, useUpsertGrants } from "../../data/api/hooks";
import { formatDay } from "../../design/format/dates";
import { errorMessage } from "../../design/messages";
import { toast } from "../../design/toast";
import { Avatar, Button, DateField, Dialog, Select, Switch } from "../../design/ui";
import { todayIn } from "../../calendar/time/instants";
import {
  accessChoices, applyChoice, buildGrantMatrix, conflictingRows, expiresAtOf, expiryChoices, expiryStateOf, matrixChanges,
  matrixChoice, mergeMyChanges, resetRow, sameGrantSet, updateRow, type ChoiceId, type ExpiryChoice, type ExpiryState,
  type GrantMatrix, type MatrixRow,
} from "../policy";
import { delegateColors, delegateName, firstName, suspensionBadge } from "../people/people";
import { usePeopleDirectory } from "../people/directory";
import { draftGrants } from "../preview/draftGrants";
import { usePreviewAs } from "../preview/store";
import { GrantMatrixView } from "./GrantMatrixView";
import { RecentChanges } from "./RecentChanges";
import { rowFacts, type RowFacts } from "./rows";
import { conflictText, endDateNotSaved, grantSaveOf, saveError, savedDescription } from "./saving";
import { usePermissionEditor } from "./store";

export interface EditorProps {
  view: DelegationView;
  owned: CalendarItem[];
  connections: Connection[];
  user: User;
}

/** A short UTC date of an instant's first ten characters, with weekday, month and day. */
function shortUtcDate(instant: string, locale: string): string {
  return formatDay(instant.slice(0, 10), locale);
}

function descriptionOf(view: DelegationView, locale: string): string {
  const d = view.delegation;
  if (d.status === "invited") return `${d.invitedEmail} · invited ${shortUtcDate(d.invitedAt, locale)}, not accepted yet`;
  const badge = suspensionBadge(view);
  return `${d.invitedEmail}${d.acceptedAt ? ` · accepted ${shortUtcDate(d.acceptedAt, locale)}` : ""}${badge ? ` · ${badge.toLowerCase()}` : ""}`;
}

export function Editor({ view, owned, connections, user }: EditorProps) {
  const store = usePermissionEditor();
  const openPreview = usePreviewAs((s) => s.open);
  const navigate = useNavigate();
  const people = usePeopleDirectory();
  const upsert = useUpsertGrants();
  const update = useUpdateDelegation();
  const zone = user.timeZone;
  const locale = user.locale;
  const name = delegateName(view);
  const first = firstName(name);
  const delegationId = view.delegation.id;
  const hasDelegate = view.delegation.delegateUserId !== null;
  const stored = view.grants;

  const [base, setBase] = useState<Grant[]>(stored);
  const [matrix, setMatrix] = useState<GrantMatrix>(() => buildGrantMatrix(owned, stored));
  const [expiry, setExpiry] = useState<ExpiryState>(() => expiryStateOf(view.delegation.expiresAt, zone));
  const [expiryChanged, setExpiryChanged] = useState(false);
  const [notify, setNotify] = useState(true);
  const [saving, setSaving] = useState(false);
  const [conflict, setConflict] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const bannerRef = useRef<HTMLDivElement>(null);

  const changes = useMemo(() => matrixChanges(matrix), [matrix]);
  const dirty = changes.length > 0 || expiryChanged;
  const setDirty = store.setDirty;
  useEffect(() => setDirty(dirty), [dirty, setDirty]);

  const storedDiffers = !sameGrantSet(base, stored);
  // With nothing of the owner's own pending, fresher grants are simply taken.
  useEffect(() => {
    if (storedDiffers && !saving && !conflict && changes.length === 0) {
      setBase(stored);
      setMatrix(buildGrantMatrix(owned, stored));
    }
  }, [storedDiffers, saving, conflict, changes.length, stored, owned]);
  useEffect(() => {
    if (!expiryChanged) setExpiry(expiryStateOf(view.delegation.expiresAt, zone));
  }, [expiryChanged, view.delegation.expiresAt, zone]);

  const showBanner = !saving && (conflict || (storedDiffers && changes.length > 0));
  useEffect(() => {
    if (conflict && bannerRef.current) {
      bannerRef.current.focus();
      bannerRef.current.scrollIntoView?.({ block: "nearest" });
    }
  }, [conflict]);

  const factsCache = useMemo(() => new Map<string, RowFacts>(), [owned, connections]);
  const factsOf = (row: MatrixRow): RowFacts => {
    let facts = factsCache.get(row.key);
    if (!facts) {
      facts = rowFacts(row, owned, connections);
      factsCache.set(row.key, facts);
    }
    return facts;
  };
  const today = todayIn(zone);
  const auditHref = (extra = "") => `/audit?delegate=${encodeURIComponent(delegationId)}${extra}`;

  const askDiscardOr = (then: () => void) => {
    if (dirty) store.setConfirmDiscard(true);
    else then();
  };

  const save = async () => {
    const invalid = saveError(matrix, (row) => factsOf(row).label);
    if (invalid) {
      setError(invalid);
      return;
    }
    setSaving(true);
    setError(null);
    setConflict(false);
    let grantsSaved = false;
    try {
      if (changes.length > 0) {
        const { upserts, removals } = grantSaveOf(matrix);
        const fresh = await upsert.mutateAsync({
          delegationId, upserts, removals, ...(hasDelegate ? { notifyDelegate: notify } : {}),
        } as Parameters<typeof upsert.mutateAsync>[0]);
        grantsSaved = true;
        setBase(fresh as Grant[]);
        setMatrix(buildGrantMatrix(owned, fresh as Grant[]));
      }
      if (expiryChanged) {
        await update.mutateAsync({ delegationId, expiresAt: expiresAtOf(expiry, today, zone) } as Parameters<typeof update.mutateAsync>[0]);
        setExpiryChanged(false);
      }
      const count = changes.length + (expiryChanged ? 1 : 0);
      toast({
        title: `Saved ${first}'s access`,
        description: savedDescription(count, first, grantsSaved && hasDelegate && notify),
        tone: "success",
        action: { label: "View log", onAction: () => void navigate({ href: auditHref("&what=access") }) },
      });
      store.close();
    } catch (e) {
      if (!grantsSaved && changes.length > 0 && isConflictError(e)) {
        setConflict(true);
      } else {
        const text = `${errorMessage(e)}${grantsSaved ? endDateNotSaved : ""}`;
        setError(text);
        toast({ title: `Couldn't save ${first}'s access`, description: text, tone: "danger" });
      }
    } finally {
      setSaving(false);
    }
  };

  const reload = () => {
    setBase(stored);
    setMatrix(buildGrantMatrix(owned, stored));
    setExpiry(expiryStateOf(view.delegation.expiresAt, zone));
    setExpiryChanged(false);
    setConflict(false);
    setError(null);
  };
  const merge = () => {
    setMatrix(mergeMyChanges(matrix, owned, stored));
    setBase(stored);
    setConflict(false);
    setError(null);
    toast({ title: "Your changes are on top of the latest", description: "Review them, then save." });
  };

  const choice = matrixChoice(matrix);
  const choiceItems = accessChoices.map((c) => ({ id: c.id, label: c.label, description: c.description, isDisabled: c.id === "custom" }));
  const setExpiryChoice = (next: ExpiryChoice) => {
    setExpiryChanged(true);
    setExpiry((prev) => ({ choice: next, date: next === "date" ? (prev.date ?? today) : prev.date }));
  };
  const bothChanged = conflictingRows(matrix, stored).map((row) => factsOf(row).label);
  const describeContext = {
    timeZone: zone, locale,
    calendarName: (id: string) => owned.find((c) => c.id === id)?.name ?? null,
    delegateName: (id: string) => (id === delegationId ? name : null),
  };

  return (
    <Dialog
      aria-label={`${first}'s access to your calendars`}
      title={`${first}'s access to your calendars`}
      description={descriptionOf(view, locale)}
      leading={<Avatar name={name} hue={delegateColors(view)} />}
      bodyClassName="flex flex-col gap-4"
      footer={
        store.confirmDiscard ? (
          <div role="group" aria-label="Discard your unsaved changes?" className="flex w-full flex-wrap items-center justify-end gap-2">
            <p className="mr-auto text-sm font-medium">Discard your unsaved changes?</p>
            <Button autoFocus onPress={() => store.setConfirmDiscard(false)}>Keep editing</Button>
            <Button variant="danger" onPress={() => store.close()}>Discard</Button>
          </div>
        ) : (
          <div className="flex w-full flex-wrap items-center justify-end gap-2">
            <p className="mr-auto text-xs text-fg-muted">Every change here is written to the audit log.</p>
            <Button variant="ghost" onPress={() => openPreview({ delegationId, draft: changes.length > 0 ? draftGrants(matrix, user.id, delegationId) : null })}>
              {`Preview as ${first}`}
            </Button>
            <Button onPress={() => askDiscardOr(() => store.close())}>Cancel</Button>
            <Button variant="primary" isDisabled={!dirty || showBanner} isPending={saving} onPress={() => void save()}>Save changes</Button>
          </div>
        )
      }
    >
      {showBanner ? (
        <div ref={bannerRef} role="alert" tabIndex={-1} className="flex flex-col gap-2 rounded-panel border border-warn bg-warn-bg p-3 text-sm outline-none">
          <p className="font-semibold">Someone else changed these permissions</p>
          <p>{conflictText(first, conflict, bothChanged)}</p>
          <div className="flex gap-2">
            <Button size="sm" onPress={reload}>Reload</Button>
            <Button size="sm" variant="primary" onPress={merge}>Merge my changes</Button>
          </div>
        </div>
      ) : null}
      <div className="flex flex-wrap gap-4">
        <Select
          label="Preset"
          className="min-w-[16rem] flex-1"
          description="Presets fill every row; changing a cell switches the preset to Custom."
          items={choiceItems}
          selectedKey={choice}
          disabledKeys={["custom"]}
          onSelectionChange={(key) => {
            if (key !== "custom" && key !== choice) setMatrix((m) => applyChoice(m, key as ChoiceId));
          }}
        />
        <div className="flex min-w-[14rem] flex-1 flex-col gap-2">
          <Select
            label="Access ends"
            items={expiryChoices(today, locale, expiry)}
            selectedKey={expiry.choice}
            onSelectionChange={(key) => setExpiryChoice(key as ExpiryChoice)}
          />
          {expiry.choice === "date" ? (
            <DateField
              label="Last day"
              value={expiry.date ?? today}
              onChange={(date) => { setExpiryChanged(true); setExpiry({ choice: "date", date }); }}
            />
          ) : null}
        </div>
      </div>
      {hasDelegate ? <Switch isSelected={notify} onChange={setNotify}>{`Notify ${first} of changes`}</Switch> : null}
      <GrantMatrixView
        matrix={matrix}
        factsOf={factsOf}
        firstName={first}
        onEdit={(key, edit: (p: GrantPolicy, row: MatrixRow) => GrantPolicy) => setMatrix((m) => updateRow(m, key, edit))}
        onReset={(key) => setMatrix((m) => resetRow(m, key))}
      />
      <div className="flex flex-col gap-1 text-xs text-fg-muted">
        <p>{`Filters hide matching events entirely, even at Full visibility: ${first} sees a busy block.`}</p>
        <p>Propose mode queues changes for your approval; the pill shows as tentative until then.</p>
      </div>
      <RecentChanges
        ownerId={user.id}
        delegationId={delegationId}
        context={describeContext}
        people={people}
        onOpenLog={() => askDiscardOr(() => { store.close(); void navigate({ href: auditHref() }); })}
      />
      {error ? <p role="status" className="text-sm text-danger">{error}</p> : null}
    </Dialog>
  );
}
