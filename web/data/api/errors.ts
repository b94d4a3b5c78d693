import { TRPCClientError } from "@trpc/client";
import { DenyReason } from "@pellory/contract";
import { denyReasonDataKey } from "@pellory/contract";

export { denyReasonDataKey };

function dataOf(error: unknown): Record<string, unknown> | null {
  if (!(error instanceof TRPCClientError)) return null;
  const data: unknown = (error as TRPCClientError<never>).data;
  return data && typeof data === "object" ? (data as Record<string, unknown>) : null;
}

/** The error came from the API client. */
export function isApiError(error: unknown): error is TRPCClientError<never> {
  return error instanceof TRPCClientError;
}

/** The HTTP status in the error's data, or null. */
export function httpStatusOf(error: unknown): number | null {
  const status = dataOf(error)?.httpStatus;
  return typeof status === "number" ? status : null;
}

export function isConflictError(error: unknown): boolean {
  return dataOf(error)?.code === "CONFLICT";
}

/** Why the service refused, or null. */
export function denyReasonOf(error: unknown): DenyReason | null {
  const parsed = DenyReason.safeParse(dataOf(error)?.[denyReasonDataKey]);
  return parsed.success ? parsed.data : null;
}
