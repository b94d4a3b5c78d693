import { useState } from "react";
import { Label, Radio, RadioGroup } from "react-aria-components";
import type { RecurrenceScope } from "@pellory/contract";
import { Button } from "../../design/ui/Button";
import { classNames, groupFocusRing } from "../../design/ui/classes";
import { Dialog } from "../../design/ui/Dialog";
import { Modal } from "../../design/ui/Modal";
import { useScopePrompt, type ScopeAction, type ScopeRequest } from "./stores";
import { quoted } from "./texts";

const titles: Record<ScopeAction, string> = { edit: "Edit recurring event", move: "Move recurring event", delete: "Delete recurring event" };
const confirms: Record<ScopeAction, string> = { edit: "Save", move: "Move", delete: "Delete" };
export const scopeLabels: Record<RecurrenceScope, string> = { instance: "This event", following: "This and following events", series: "All events" };

function ScopeForm({ request, answer }: { request: ScopeRequest; answer: (scope: RecurrenceScope | null) => void }) {
  const [selected, setSelected] = useState<RecurrenceScope>(request.allowed[0] as RecurrenceScope);
  return (
    <Dialog
      title={titles[request.action]}
      description={`${quoted(request.title)} repeats. Which events should change?`}
      showClose={false}
      footer={
        <>
          <Button variant="secondary" onPress={() => answer(null)}>Cancel</Button>
          <Button variant={request.action === "delete" ? "danger" : "primary"} onPress={() => answer(selected)}>
            {confirms[request.action]}
          </Button>
        </>
      }
    >
      <RadioGroup value={selected} onChange={(v) => setSelected(v as RecurrenceScope)} className="flex flex-col gap-2">
        <Label className="text-sm font-medium">Apply to</Label>
        {request.allowed.map((scope) => (
          <Radio key={scope} value={scope} autoFocus={scope === request.allowed[0]} className="group flex cursor-default items-center gap-2 py-1 text-sm text-fg">
            <span aria-hidden
              className={classNames(
                "size-4 shrink-0 rounded-full border border-border-strong bg-surface-1 group-data-hovered:border-fg-subtle",
                "group-data-selected:border-[5px] group-data-selected:border-accent",
                groupFocusRing,
              )} />
            {scopeLabels[scope]}
          </Radio>
        ))}
      </RadioGroup>
    </Dialog>
  );
}

/** Asks which events of a series a change applies to; mounted once by the app. */
export function RecurrenceScopeDialog() {
  const request = useScopePrompt((s) => s.request);
  const answer = useScopePrompt((s) => s.answer);
  return (
    <Modal size="sm" isDismissable isOpen={request !== null} onOpenChange={(open) => { if (!open) answer(null); }}>
      {/* A new request starts from its own first scope. */}
      {request ? <ScopeForm key={requestKey(request)} request={request} answer={answer} /> : null}
    </Modal>
  );
}

const keys = new WeakMap<ScopeRequest, number>();
let nextKey = 1;
function requestKey(request: ScopeRequest): number {
  let key = keys.get(request);
  if (key === undefined) keys.set(request, (key = nextKey++));
  return key;
}
