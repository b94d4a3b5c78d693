// @vitest-environment happy-dom
import { act, useState } from "react";
import { beforeEach, describe, expect, it } from "vitest";
import { createAppConfig } from "../../host/config";
import { emitCommand, useCommand, type AppCommand } from "../../data/services/commandBus";
import { AppServicesProvider, ShellSlotsProvider, useAppServices, useConfig, useShellSlots } from "../../data/services/context";
import { createServices } from "../../data/services/createServices";
import { rootEachTest } from "../../design/testing/rootEachTest";

let uncaught: unknown[] = [];
beforeEach(() => {
  uncaught = [];
});
const dom = rootEachTest({ onUncaughtError: (error) => uncaught.push(error) });

function Listener({ name, log, onCommand }: { name: string; log: string[]; onCommand?: (c: AppCommand) => void }) {
  useCommand((command) => {
    log.push(`${name}:${command.type}${"index" in command ? command.index : ""}`);
    onCommand?.(command);
  });
  return null;
}

describe("command bus", () => {
  it("drops a command nobody listens to; a later subscriber does not get it", () => {
    const log: string[] = [];
    emitCommand({ type: "household" });
    act(() => dom.root.render(<Listener name="a" log={log} />));
    expect(log).toEqual([]);
    emitCommand({ type: "principal", index: 2 });
    expect(log).toEqual(["a:principal2"]);
  });

  it("delivers to every subscriber in subscription order and stops at unmount", () => {
    const log: string[] = [];
    act(() => dom.root.render(<><Listener name="a" log={log} /><Listener name="b" log={log} /></>));
    emitCommand({ type: "principal-menu" });
    act(() => dom.root.render(<Listener name="a" log={log} />));
    emitCommand({ type: "household" });
    act(() => dom.root.render(null));
    emitCommand({ type: "household" });
    expect(log).toEqual(["a:principal-menu", "b:principal-menu", "a:household"]);
  });

  it("still delivers the current command to a handler another handler unmounts meanwhile", () => {
    const log: string[] = [];
    let hideSecond: () => void = () => {};
    function Pair() {
      const [second, setSecond] = useState(true);
      hideSecond = () => setSecond(false);
      return (
        <>
          <Listener name="a" log={log} onCommand={() => act(() => hideSecond())} />
          {second && <Listener name="b" log={log} />}
        </>
      );
    }
    act(() => dom.root.render(<Pair />));
    emitCommand({ type: "principal", index: 0 });
    expect(log).toEqual(["a:principal0", "b:principal0"]);
    emitCommand({ type: "principal", index: 1 });
    expect(log).toEqual(["a:principal0", "b:principal0", "a:principal1"]);
  });

  it("calls the handler of the latest render", () => {
    const seen: string[] = [];
    function Labelled({ label }: { label: string }) {
      useCommand(() => seen.push(label));
      return null;
    }
    act(() => dom.root.render(<Labelled label="first" />));
    act(() => dom.root.render(<Labelled label="second" />));
    emitCommand({ type: "household" });
    expect(seen).toEqual(["second"]);
  });
});

describe("service context", () => {
  it("refuses to be used outside its provider", () => {
    function Orphan() {
      useAppServices();
      return null;
    }
    let thrown: unknown = null;
    try {
      act(() => dom.root.render(<Orphan />));
    } catch (error) {
      thrown = error;
    }
    const error = thrown ?? uncaught[0];
    expect(error).toBeInstanceOf(Error);
    expect((error as Error).message).toBe("useAppServices outside AppServicesProvider");
  });

  it("hands the services, their configuration and the slots to the screens", () => {
    const config = createAppConfig({ VITE_BACKEND: "api", VITE_API_URL: "http://127.0.0.1:9/api" }, "http://127.0.0.1:4173", "0.1.0");
    const services = createServices(config, { persist: false });
    const got: unknown[] = [];
    function Probe() {
      got.push(useAppServices(), useConfig(), useShellSlots().inbox);
      return null;
    }
    act(() =>
      dom.root.render(
        <AppServicesProvider services={services}>
          <ShellSlotsProvider slots={{ inbox: "inbox slot" }}>
            <Probe />
          </ShellSlotsProvider>
        </AppServicesProvider>,
      ),
    );
    expect(uncaught).toEqual([]);
    expect(got.slice(-3)).toEqual([services, config, "inbox slot"]);
  });

  it("gives an empty slots object without a slots provider", () => {
    let slots: unknown = null;
    function Probe() {
      slots = useShellSlots();
      return null;
    }
    act(() => dom.root.render(<Probe />));
    expect(slots).toEqual({});
  });
});
