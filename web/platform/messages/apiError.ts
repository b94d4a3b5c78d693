import { TRPCClientError } from "@trpc/client";
import { denyReasonDataKey } from "../../data/api/wire";

// What the messages need to know of a failed call, read from the API client's
// error: its HTTP status, the deny reason and which procedure answered.
export interface ApiErrorFacts {
  isApiError: boolean;
  httpStatus: number | null;
  denyReason: string | null;
  path: string | null;
  message: string;
}

function record(value: unknown): Record<string, unknown> | null {
  return value !== null && typeof value === "object" ? (value as Record<string, unknown>) : null;
}

export function apiErrorFacts(error: unknown): ApiErrorFacts {
  if (!(error instanceof TRPCClientError)) {
    return { isApiError: false, httpStatus: null, denyReason: null, path: null, message: "" };
  }
  const data = record((error as TRPCClientError<never>).data);
  const status = data?.httpStatus;
  const reason = data?.[denyReasonDataKey];
  const path = data?.path;
  return {
    isApiError: true,
    httpStatus: typeof status === "number" ? status : null,
    denyReason: typeof reason === "string" && reason !== "" ? reason : null,
    path: typeof path === "string" ? path : null,
    message: typeof error.message === "string" ? error.message : "",
  };
}
