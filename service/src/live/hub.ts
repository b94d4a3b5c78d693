import { liveTopic } from "@pellory/contract";
import type { State } from "../store/state";
import type { RunningBroker } from "./broker";
import { LiveFeed } from "./feed";
import { RealtimeTokens } from "./tokens";

/** A raw answer the next token request gets instead of a token (test control). */
export interface TokenAnswer {
  status: number;
  body: Buffer;
}

/** The live side of the stand-in: its connection tokens, its broker (when one runs) and what it publishes. */
export class LiveHub {
  readonly tokens = new RealtimeTokens();
  broker: RunningBroker | null = null;
  nextTokenAnswer: TokenAnswer | null = null;
  private readonly feed = new LiveFeed();

  constructor(private readonly source: { readonly state: State }) {}

  /** Publishes what the changes since the last call cause; the first call only takes note of what is there. */
  flush(): void {
    const out = this.feed.take(this.source.state);
    const broker = this.broker;
    if (!broker) return;
    for (const { userId, message } of out) broker.publish(liveTopic(broker.stage, userId), JSON.stringify(message));
  }

  reset(): void {
    this.tokens.clear();
    this.nextTokenAnswer = null;
  }
}
