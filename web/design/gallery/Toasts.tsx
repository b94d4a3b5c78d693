import { useRef, useState } from "react";
import { Button } from "../ui";
import { toast } from "../toast/toast";
import { writeResultToast } from "../messages/messages";
import { Readout, Row, Section } from "./Section";

export function ToastsSection() {
  const [undone, setUndone] = useState(0);
  const count = useRef(0);
  return (
    <Section id="toasts" title="Toasts">
      <Row>
        <Button onPress={() => toast({ title: `Note ${++count.current}`, description: "A neutral message." })}>Neutral toast</Button>
        <Button onPress={() => toast({ title: "Saved", tone: "success" })}>Success toast</Button>
        <Button onPress={() => toast({ title: "Couldn't save", description: "Something went wrong. Try again.", tone: "danger" })}>
          Danger toast
        </Button>
        <Button
          onPress={() =>
            toast({ ...writeResultToast({ kind: "applied" }, "Moved"), tone: "success", action: { label: "Undo", onAction: () => setUndone((n) => n + 1) } })
          }
        >
          Toast with action
        </Button>
        <Readout id="undo-value">Undone {undone}</Readout>
      </Row>
    </Section>
  );
}
